#pragma once
#include "VezuveVor/document/Episode.hpp"

// A small episode that keeps every rule: two sources, a voice, a music and a sound track,
// two takes one after the other, one music clip tied to the first take, a cut, a part, a mark.
inline VezuveVor::Episode fixtureEpisode() {
  using namespace VezuveVor;
  Episode e = Episode::init(EntityID{"e_fixture"}, "Fixture", 1700000000,
                            {Track{{"t_voice"}, Track::Kind::voice, "Ann", 0, 0, false, false},
                             Track{{"t_music"}, Track::Kind::music, "", 4, 0, false, false},
                             Track{{"t_sound"}, Track::Kind::sound, "", 5, 0, false, false}});
  e.sources = {Source{{"s_voice"}, Source::Kind::recording, "takes/s_voice.caf", 1, 480000, "Ann", std::nullopt},
               Source{{"s_music"}, Source::Kind::imported, "media/bed.wav", 2, 96000, "Bed", std::nullopt}};
  e.takes = {Take{{"k_one"}, {"s_voice"}, {"t_voice"}, 0, 0, 240000, std::nullopt},
             Take{{"k_two"}, {"s_voice"}, {"t_voice"}, 0, 240000, 480000, std::nullopt}};
  e.clips = {Clip{{"c_bed"},
                  {"s_music"},
                  {"t_music"},
                  0,
                  96000,
                  Anchor::voice(EntityID{"k_one"}, 4800, std::nullopt, 0),
                  std::nullopt,
                  false,
                  std::nullopt,
                  std::nullopt,
                  0,
                  {},
                  Fade{4800, Curve::linear, 0, 0},
                  Fade{4800, Curve::equalPower, 0, 0},
                  -1200}};
  e.rundown = Rundown{{Part{{"p_open"}, "Open", "", {}, ""}}};
  e.marks = {Mark{{"m_one"}, Mark::Kind::marker, 1000}};
  e.cuts = {Cut{470000, 470100}};
  e.sound = StudioSound::standard();
  return e;
}
