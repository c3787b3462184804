#pragma once

#include <QString>

// Every text of the publish stage's social posts and of the posting plan page.
namespace Corvane::PublishTexts {

// Publishing with social posts.
inline const QString chooseTikTokAudience = QStringLiteral("Choose who can see your TikTok post before publishing.");
inline const QString askedToSignInAgain = QStringLiteral(" asked you to sign in again.");
inline const QString couldNotSchedulePrefix = QStringLiteral("Could not schedule for ");
inline const QString couldNotScheduleSuffix = QStringLiteral(". Check your connected accounts in Settings.");
inline const QString now = QStringLiteral("Now");
inline const QString release = QStringLiteral("Release");

// The posting plan.

inline const QString title = QStringLiteral("Posting plan");
inline const QString linePrefix = QStringLiteral("For ");
inline const QString lineSuffix = QStringLiteral(": three weeks of clips and captions, approved once.");
inline const QString approvedPrefix = QStringLiteral("Plan approved \u00b7 ");
inline const QString approvedSuffix = QStringLiteral(" posts scheduled");
inline const QString rhythm = QStringLiteral("For 3 weeks, each post at");
inline const QString approve = QStringLiteral("Approve posting plan");
inline const QString scheduling = QStringLiteral("Scheduling\u2026");
inline const QString pickHint = QStringLiteral("Pick who sees each TikTok post above to approve.");
inline const QString pause = QStringLiteral("Pause");

inline const QString latestEpisode = QStringLiteral("Your latest episode");
inline const QString firstClip = QStringLiteral("Episode out + first clip");
inline const QString bestMoment1 = QStringLiteral("Best moment #1");
inline const QString bestMoment2 = QStringLiteral("Best moment #2");
inline const QString sceneVideo = QStringLiteral("Scene video");
inline const QString keyTakeaway = QStringLiteral("Key takeaway");
inline const QString dayPrefix = QStringLiteral("Day ");
inline const QString captionJoin = QStringLiteral(" \u2014 ");

inline const QString cadenceEveryTwoThree = QStringLiteral("Every 2\u20133 days");
inline const QString cadenceTwiceWeekly = QStringLiteral("Twice a week");
inline const QString cadenceWeekly = QStringLiteral("Weekly");

inline const QString instagramReels = QStringLiteral("Instagram Reels");
inline const QString tiktok = QStringLiteral("TikTok");
inline const QString youtubeShorts = QStringLiteral("YouTube Shorts");
inline const QString everyone = QStringLiteral("Everyone");
inline const QString friends = QStringLiteral("Friends");
inline const QString onlyMe = QStringLiteral("Only me");

inline const QString needsOk = QStringLiteral("Needs your OK");
inline const QString scheduled = QStringLiteral("Scheduled");
inline const QString ready = QStringLiteral("Ready");

inline const QString serviceTitle = QStringLiteral("Posts while your computer sleeps");
inline const QString serviceText = QStringLiteral(
    "Approved posts wait with our posting service and go out on time, even when your computer is closed.");
inline const QString tiktokTitle = QStringLiteral("TikTok asks who can see each post");
inline const QString tiktokText =
    QStringLiteral("TikTok's rules ask you to choose this yourself before each post is scheduled.");

inline const QString chooseEveryAudience = QStringLiteral("Choose who can see every TikTok post before approving.");
inline const QString couldNotSave =
    QStringLiteral("Could not save your posting plan. Check your connection and try again.");

}  // namespace Corvane::PublishTexts
