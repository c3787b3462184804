#pragma once

#include <QSize>
#include <QString>
#include <QStringList>
#include <optional>

namespace Corvane {

// The launch options, read once at start: where the application's folders live, what to open,
// the look and size of the window, and the scripted test modes.
struct Launch {
    QString home;                       // --home DIR; the user's home folder by default
    std::optional<QString> open;        // --open PACKAGE
    std::optional<QString> stage;       // --stage NAME
    std::optional<QString> appearance;  // --appearance light|dark
    std::optional<QSize> window;        // --window WIDTHxHEIGHT
    bool drive = false;                 // --drive: the automation driver listens
    bool testEpisode = false;           // --test-episode
    bool exercise = false;              // --exercise
    std::optional<double> soak;         // --soak SECONDS

    QString episodes() const;           // the library folder, Music/Corvane inside home
    QString movies() const;             // Movies/Corvane inside home
    QSize windowSize() const;           // the window's size: --window, else 1512 x 982

    // Options the program does not know are left alone (Qt's own are taken out before).
    static Launch parse(const QStringList& arguments);
    static const Launch& current();
    static void setCurrent(Launch launch);
};

} // namespace Corvane
