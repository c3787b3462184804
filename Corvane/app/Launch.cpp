/*
 * Turns the command line into a Launch and keeps one for the whole process. parse walks the words
 * once from left to right over a set of defaults, so a later option can replace what an earlier
 * one set. current hands out a reference to the stored launch, which setCurrent overwrites in
 * place; until then it holds the defaults.
 */
#include "Launch.hpp"

#include <QDir>
#include <QRegularExpression>
#include <cmath>

using namespace Qt::StringLiterals;

namespace Corvane {

namespace {

Launch& stored()
{
    static Launch launch = Launch::parse({});
    return launch;
}

// Both sides need one to five digits and a value above zero: 1280x800 gives a size, 0x800 and
// 1280x give none.
std::optional<QSize> sizeOf(const QString& text)
{
    static const QRegularExpression form(u"^(\\d{1,5})x(\\d{1,5})$"_s);
    const auto match = form.match(text);
    if (!match.hasMatch())
        return std::nullopt;
    const int width = match.captured(1).toInt();
    const int height = match.captured(2).toInt();
    if (width <= 0 || height <= 0)
        return std::nullopt;
    return QSize(width, height);
}

} // namespace

QString Launch::episodes() const
{
    return QDir(home).filePath(u"Music/Corvane"_s);
}

QString Launch::movies() const
{
    return QDir(home).filePath(u"Movies/Corvane"_s);
}

QSize Launch::windowSize() const
{
    return window.value_or(QSize(1512, 982));
}

Launch Launch::parse(const QStringList& arguments)
{
    Launch launch;
    launch.home = QDir::homePath();
    // Moves i onto the value, so the loop does not read it as an option too: in --open --drive,
    // --drive becomes the package to open.
    auto value = [&](qsizetype& i) -> std::optional<QString> {
        if (i + 1 >= arguments.size())
            return std::nullopt;
        return arguments[++i];
    };
    for (qsizetype i = 0; i < arguments.size(); ++i) {
        const QString& word = arguments[i];
        if (word == u"--home"_s) {
            if (const auto v = value(i))
                launch.home = QDir(*v).absolutePath();
        } else if (word == u"--open"_s) {
            launch.open = value(i);
        } else if (word == u"--stage"_s) {
            launch.stage = value(i);
        } else if (word == u"--appearance"_s) {
            const auto v = value(i);
            if (v && (*v == u"light"_s || *v == u"dark"_s))
                launch.appearance = v;
        } else if (word == u"--window"_s) {
            if (const auto v = value(i))
                launch.window = sizeOf(*v);
        } else if (word == u"--drive"_s) {
            launch.drive = true;
        } else if (word == u"--test-episode"_s) {
            launch.testEpisode = true;
        } else if (word == u"--exercise"_s) {
            launch.exercise = true;
        } else if (word == u"--soak"_s) {
            bool ok = false;
            // Only looked at here; i moves on once the word proves a finite number. In --soak
            // --drive, soak is left empty and --drive is still read as an option.
            const auto v = i + 1 < arguments.size() ? std::optional(arguments[i + 1]) : std::nullopt;
            const double seconds = v ? v->toDouble(&ok) : 0;
            if (ok && std::isfinite(seconds)) {
                launch.soak = seconds;
                ++i;
            } else {
                launch.soak = std::nullopt;
            }
        }
    }
    return launch;
}

const Launch& Launch::current()
{
    return stored();
}

void Launch::setCurrent(Launch launch)
{
    stored() = std::move(launch);
}

} // namespace Corvane
