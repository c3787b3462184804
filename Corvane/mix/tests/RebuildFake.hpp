#pragma once
// The fake rebuild service (fake_rebuild.py) on 127.0.0.1 and the routes spoken to it as plain
// JSON over HTTP, in place of the backend client; its switches and call counts. The voices it is
// given: words spoken over a tone (440 Hz the original, 880 Hz the rebuilt one), with the
// transcripts of both, and ffmpeg's reading of which tone plays where.
#include "MixFixture.hpp"
#include "RebuildService.hpp"

#include <QFile>
#include <QJsonArray>

#include <QCoroNetworkReply>
#include <QJsonDocument>
#include <QJsonObject>
#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QProcess>
#include <QUrl>
#include <cstdio>
#include <memory>

namespace MixTesting {

using namespace Qt::StringLiterals;

inline const std::vector<std::string> spokenWords{"one", "two", "three", "four", "five"};

inline std::string run(const std::string& command) {
  std::string out;
  if (FILE* pipe = popen(command.c_str(), "r")) {
    char buffer[4096];
    while (const std::size_t n = fread(buffer, 1, sizeof buffer, pipe)) out.append(buffer, n);
    pclose(pipe);
  }
  return out;
}

// The level (dB RMS) of the file's stretch from `from` for `length` seconds around `hertz`.
inline double bandLevel(const fs::path& file, double from, double length, int hertz) {
  const std::string out = run("ffmpeg -nostdin -hide_banner -ss " + std::to_string(from) + " -t " +
                              std::to_string(length) + " -i " + StudioTest::quoted(file) + " -af bandpass=f=" +
                              std::to_string(hertz) + ":width_type=q:w=8,astats=measure_overall=RMS_level -f null - 2>&1");
  const auto at = out.rfind("RMS level dB:");
  return at == std::string::npos ? -200.0 : std::atof(out.c_str() + at + 13);
}

// Which tone plays there: 880 when it is louder than 440.
inline int toneAt(const fs::path& file, double from, double length) {
  return bandLevel(file, from, length, 880) > bandLevel(file, from, length, 440) ? 880 : 440;
}

// Words spoken once a second from 0.5 s, each over the tone; the fourth word `fourth`.
inline std::optional<fs::path> voiced(const fs::path& folder, const std::string& name, int hertz, const std::string& fourth) {
  const fs::path tone = folder / (name + "-tone.wav");
  const fs::path out = folder / (name + ".wav");
  std::string command = "sox -n -r 48000 -c 1 -b 16 " + StudioTest::quoted(tone) + " synth 6 sine " +
                        std::to_string(hertz) + " vol 0.3 2>/dev/null";
  if (std::system(command.c_str()) != 0) return std::nullopt;
  std::string words;
  for (std::size_t i = 0; i < spokenWords.size(); ++i) words += (i == 3 ? fourth : spokenWords[i]) + " ";
  const auto speech = spoken(name + "-words", "en-us", words);
  if (!speech) return std::nullopt;
  command = "sox -m " + StudioTest::quoted(tone) + " " + StudioTest::quoted(*speech) + " " + StudioTest::quoted(out) +
            " trim 0 6 2>/dev/null";
  if (std::system(command.c_str()) != 0) return std::nullopt;
  return out;
}

inline VezuveVor::Transcript transcript(const std::string& fourth) {
  std::vector<VezuveVor::Transcript::Word> words;
  for (std::size_t i = 0; i < spokenWords.size(); ++i) {
    const std::int64_t start = 24000 + std::int64_t(i) * 48000;
    words.push_back({i == 3 ? fourth : spokenWords[i], start, start + 24000, VezuveVor::Transcript::Word::Kind::word, 0});
  }
  return VezuveVor::Transcript("en", std::move(words));
}

// The hosted speech-to-text answer of the rebuilt voice.
inline QByteArray scribeAnswer(const std::string& fourth) {
  QJsonArray words;
  for (const auto& word : transcript(fourth).words)
    words.append(QJsonObject{{u"text"_s, QString::fromStdString(word.text)},
                             {u"start"_s, double(word.start) / 48000.0},
                             {u"end"_s, double(word.end) / 48000.0},
                             {u"type"_s, u"word"_s},
                             {u"speaker_id"_s, u"speaker_0"_s}});
  return QJsonDocument(QJsonObject{{u"language_code"_s, u"en"_s}, {u"words"_s, words}}).toJson();
}


class RebuildFake : public Corvane::RebuildService {
 public:
  // Starts the service with the rebuilt audio and its transcript; `port` 0 when it did not start.
  RebuildFake(const QString& script, const QString& audio, const QString& transcript) {
    process_.start(QStringLiteral("python3"), {script, QStringLiteral("--audio"), audio,
                                               QStringLiteral("--transcript"), transcript});
    if (process_.waitForReadyRead(30000)) port = process_.readLine().trimmed().toInt();
    if (!port)
      notStarted = "the fake rebuild service did not start (" + process_.errorString().toStdString() + "): " +
                   process_.readAllStandardError().left(2000).toStdString();
  }
  ~RebuildFake() override {
    process_.kill();
    process_.waitForFinished();
  }
  // A service that answers nothing: every call fails as unreachable.
  static std::shared_ptr<RebuildFake> unreachable() { return std::shared_ptr<RebuildFake>(new RebuildFake()); }

  int port = 0;
  // Why `port` is 0.
  std::string notStarted;

  QUrl at(const QString& path) const { return QUrl(QStringLiteral("http://127.0.0.1:%1%2").arg(port).arg(path)); }

  // The failure switches for the jobs that follow, and the calls so far.
  void control(const QJsonObject& switches) { (void)blocking(QStringLiteral("POST"), QStringLiteral("/control"), switches); }
  void reset() { (void)blocking(QStringLiteral("POST"), QStringLiteral("/reset"), {}); }
  QJsonObject calls() { return blocking(QStringLiteral("GET"), QStringLiteral("/calls"), {}).value(u"calls").toObject(); }
  int called(const char* route) { return calls().value(QLatin1String(route)).toInt(); }

  QCoro::Task<Result<Asked>> ask(std::optional<QString> language, std::int64_t seconds) override {
    QJsonObject body{{u"seconds"_s, qint64(seconds)}};
    if (language) body.insert(u"language"_s, *language);
    auto answer = co_await call(QStringLiteral("POST"), QStringLiteral("/rebuild"), body);
    if (!answer) co_return std::unexpected(answer.error());
    Asked asked;
    asked.ok = answer->value(u"ok").toBool();
    if (answer->contains(u"id")) asked.id = answer->value(u"id").toString();
    if (answer->contains(u"uploadUrl")) asked.uploadUrl = answer->value(u"uploadUrl").toString();
    if (answer->value(u"refusal").isString()) asked.refusal = answer->value(u"refusal").toString();
    co_return asked;
  }
  QCoro::Task<Result<Job>> start(QString id) override { return job(QStringLiteral("POST"), u"/rebuild/"_s + id + u"/start"_s); }
  QCoro::Task<Result<Job>> get(QString id) override { return job(QStringLiteral("GET"), u"/rebuild/"_s + id); }
  QCoro::Task<Result<Job>> cancel(QString id) override { return job(QStringLiteral("POST"), u"/rebuild/"_s + id + u"/cancel"_s); }

 private:
  RebuildFake() = default;

  QCoro::Task<Result<QJsonObject>> call(QString verb, QString path, QJsonObject body) {
    if (!port) co_return std::unexpected(Failure{QStringLiteral("unreachable")});
    QNetworkRequest request(at(path));
    request.setHeader(QNetworkRequest::ContentTypeHeader, QStringLiteral("application/json"));
    const QByteArray bytes = verb == u"GET" ? QByteArray() : QJsonDocument(body).toJson(QJsonDocument::Compact);
    std::unique_ptr<QNetworkReply> reply(network_.sendCustomRequest(request, verb.toLatin1(), bytes));
    co_await qCoro(reply.get()).waitForFinished();
    const int status = reply->attribute(QNetworkRequest::HttpStatusCodeAttribute).toInt();
    if (status < 200 || status > 299) co_return std::unexpected(Failure{QStringLiteral("status %1").arg(status)});
    co_return QJsonDocument::fromJson(reply->readAll()).object();
  }
  QCoro::Task<Result<Job>> job(QString verb, QString path) {
    auto answer = co_await call(verb, path, {});
    if (!answer) co_return std::unexpected(answer.error());
    Job job{answer->value(u"state").toString(), {}, {}, {}};
    if (answer->contains(u"audioUrl")) job.audioUrl = answer->value(u"audioUrl").toString();
    if (answer->contains(u"transcriptUrl")) job.transcriptUrl = answer->value(u"transcriptUrl").toString();
    if (answer->contains(u"failure")) job.failure = answer->value(u"failure").toString();
    co_return job;
  }
  QJsonObject blocking(const QString& verb, const QString& path, const QJsonObject& body) {
    auto answer = QCoro::waitFor(call(verb, path, body));
    return answer ? *answer : QJsonObject{};
  }

  QProcess process_;
  QNetworkAccessManager network_;
};

// An episode of one voice, the original, with its transcript, and the fake service serving the
// rebuilt voice. Not `ready` where espeak-ng, sox or python3 is not installed (`toolsMissing`),
// or where the voices or the service could not be made with them (`notReady` says why).
struct RebuildStudio {
  MixEpisode fixture{1};
  std::shared_ptr<RebuildFake> service;
  VezuveVor::EntityID source;
  bool toolsMissing = false;
  std::string notReady;
  bool ready() const { return !toolsMissing && notReady.empty(); }

  RebuildStudio() {
    toolsMissing = std::system("{ command -v espeak-ng && command -v sox && command -v python3; } >/dev/null 2>&1") != 0;
    if (toolsMissing) return;
    const fs::path folder = fixture.dir.path;
    const auto original = voiced(folder, "original", 440, "four");
    const auto rebuilt = voiced(folder, "rebuilt", 880, "seven");
    if (!original || !rebuilt) {
      notReady = "espeak-ng and sox did not make the voices in " + folder.string();
      return;
    }
    const fs::path said = folder / "rebuilt-transcript.json";
    QFile file(QString::fromStdString(said.string()));
    if (!file.open(QIODevice::WriteOnly)) {
      notReady = "cannot write " + said.string() + ": " + file.errorString().toStdString();
      return;
    }
    file.write(scribeAnswer("seven"));
    file.close();
    service = std::make_shared<RebuildFake>(QStringLiteral(CORVANE_MIX_TESTS) + u"/fake_rebuild.py"_s,
                                            QString::fromStdString(rebuilt->string()),
                                            QString::fromStdString(said.string()));
    if (!service->port) {
      notReady = service->notStarted;
      return;
    }
    fixture.take(*original, 0);
    source = fixture.episode.sources.back().id;
  }
  std::shared_ptr<Corvane::OpenEpisode> open(bool withTranscript = true) {
    EXPECT_TRUE(fixture.package.write(fixture.episode));
    Corvane::OpenEpisode::Transcripts transcripts;
    if (withTranscript) transcripts[source] = transcript("four");
    return std::make_shared<Corvane::OpenEpisode>(fixture.package, fixture.episode, transcripts, nullptr);
  }
  Corvane::MixData::Work work(std::shared_ptr<Corvane::RebuildService> rebuild = {}) {
    Corvane::MixData::Work work = Corvane::MixData::Work::studio();
    work.rebuild = rebuild ? rebuild : service;
    work.poll = std::chrono::milliseconds(5);
    work.polls = 4;
    return work;
  }
};

}  // namespace MixTesting
