#pragma once

#include "RecordSource.hpp"
#include "SourceChoices.hpp"

#include "AudioCore/AudioDevice.hpp"

#include <QString>
#include <cstdint>
#include <optional>
#include <vector>

namespace Corvane {

// What the record screen's views show, worked out from the model's values: every text and
// size the views would otherwise compute. Plain functions, tested without a window.
namespace RecordLooks {

// The meters' bar width for this many sources: 250 for one or two, 92 for three, 56 from four.
double meterWidth(std::size_t sources);
// The meter's caption: the source's name; "You" for an unnamed device source at position 0;
// else its label.
QString caption(const RecordSource& source, std::size_t index);
// Where a source comes from: "Computer audio · <label>" for a program, "<label> · input N" for
// an interface input, "<label> · <connection>" for a listed microphone with a known
// connection, else the label alone.
QString whereFrom(const RecordSource& source, const std::vector<AudioCore::AudioDevice>& devices);
// The icon of an origin: a program, an interface input, a microphone.
QString icon(const RecordSource::Origin& origin);
// "<label> · input N" (channel counted from 0, shown from 1).
QString inputName(const std::string& label, std::int64_t channel);
// A choice's name as the menus and the add panel show it.
QString place(const SourceChoices::Choice& choice);
// A choice's detail: "Playing now", "Open", or the connection's text.
QString detail(const SourceChoices::Choice& choice);

// A part's recorded length on its chip: none under one frame; m:ss below an hour, h:mm:ss from
// one (the hour judged on frames), whole seconds truncated.
std::optional<QString> partLength(std::int64_t frames);
// The transport's clock: whole seconds truncated, hh:mm:ss (hours as wide as they need).
QString transportClock(std::int64_t frames);
// The chip's name: its title as typed, else "Part N".
QString chipName(const std::string& title, int number);
// The points prompter's heading: "Part N · title", "Part N", or "Part 1" without a current chip.
QString heading(std::optional<int> number, const std::string& title);
// "No microphone", "1 source", "N sources".
QString sourcesText(std::size_t sources);
// "1 marker in this part", "N markers in this part"; retakes the same.
QString markersText(int count);
QString retakesText(int count);
// The voice lane's name: the first voice track's name as typed, else "Voice 1".
QString laneName(const std::optional<std::string>& track);

}  // namespace RecordLooks

}  // namespace Corvane
