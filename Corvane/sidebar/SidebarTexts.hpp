#pragma once

// Texts of the sidebar.
namespace Corvane::SidebarTexts {

inline constexpr char16_t newEpisode[] = u"New episode";
inline constexpr char16_t studio[] = u"Studio";
inline constexpr char16_t postingPlan[] = u"Posting plan";
inline constexpr char16_t brandKit[] = u"Brand kit";
inline constexpr char16_t episodes[] = u"Episodes";
inline constexpr char16_t allEpisodes[] = u"All episodes";
// An episode without a title, after its number in the show as home numbers it: "3 · Untitled episode".
inline constexpr char16_t untitled[] = u"%1 \u00b7 Untitled episode";
// Short stage labels.
inline constexpr char16_t plan[] = u"Plan";
inline constexpr char16_t record[] = u"Record";
inline constexpr char16_t edit[] = u"Edit";
inline constexpr char16_t package[] = u"Package";
inline constexpr char16_t clips[] = u"Clips";
inline constexpr char16_t publish[] = u"Publish";
inline constexpr char16_t live[] = u"Live";
// In place of the stage while the episode's recordings are being heard.
inline constexpr char16_t transcribing[] = u"Transcribing";
// The Producer card at the foot.
inline constexpr char16_t producer[] = u"Producer";

// The show switcher and the shows menu.
inline constexpr char16_t episodeCount[] = u"%1 episodes";
inline constexpr char16_t oneEpisode[] = u"1 episode";
inline constexpr char16_t cadenceLine[] = u"%1 · %2 episodes";
inline constexpr char16_t newShow[] = u"New show…";
inline constexpr char16_t switchShows[] = u"Switch shows";

}  // namespace Corvane::SidebarTexts
