/*
 * Exercises the path a file takes from a route to the backend: naming and typing it, packing it
 * into one multipart POST, and turning transport progress into reports. The network tests share a
 * fixture whose fake core hands each upload to a real HTTP transport aimed at a local test
 * backend, while progress reports collect in a vector behind a mutex. The last test swaps the
 * network for a script of byte counts, so the exact sequence of reports can be compared.
 */
#include "Tandro/Tandro.hpp"
#include "Tandro/UploadForm.hpp"
#include "support/BackendFixture.hpp"
#include "support/FakeCore.hpp"
#include "support/RouteFailure.hpp"

#include <gtest/gtest.h>

#include <fstream>

namespace Tandro {
namespace {

using Tandry::Testing::TestBackend;

using Testing::RouteFailure;

struct Avatar {
  std::string url;
  static auto wireFields() { return std::tuple{wireField("url", &Avatar::url)}; }
};

// The member is declared in camelCase but travels as show_id, which the multipart test below
// checks in the raw body.
struct AvatarInput {
  std::string showId;
  static auto wireFields() { return std::tuple{wireField("showId", &AvatarInput::showId)}; }
};

// A route as the client sees it: response and failure types plus a request. It declares PUT on
// media/avatar, yet an upload of it goes out as a POST to the storage path, with the two path
// segments joined and escaped as media%2Favatar.
struct UploadAvatar {
  using Response = Avatar;
  using Failure = RouteFailure;
  std::optional<AvatarInput> input;
  std::map<std::string, std::string> headers;
  TDRequest authorizeRequest() const {
    std::optional<TDWireValue> body;
    // An absent input leaves the body empty rather than writing a JSON null, so the form then has
    // no part named body.
    if (input) body.emplace(*input);
    return {TDMethod::put, {"media", "avatar"}, body, {}, headers};
  }
};

// Covers where a name and type come from: a declared value, a caller's content-type header, the
// leading bytes, or the file extension.
TEST(UploadNaming, SniffedDeclaredAndByExtension) {
  struct Case {
    TDFileSource file;
    std::map<std::string, std::string> headers;
    std::string filename;
    std::string type;
  };
  // The length is given explicitly so that the string holds exactly the eight signature bytes.
  const std::string png("\x89PNG\r\n\x1a\n", 8);
  // The ftyp samples are 12 bytes: a four-byte size, the word ftyp and a four-byte brand. They
  // begin with zero bytes, so without the length the string would end up empty, and the literal is
  // split because \x18 followed by f would be read as one longer hex escape. In the last two cases
  // a header changes the type but leaves the sniffed name, and quotes and line breaks in a
  // declared name turn into underscores so they cannot break the part's header.
  const std::vector<Case> cases{
      {TDFileSource::data(png), {}, "upload.png", "image/png"},
      {TDFileSource::data("abc"), {}, "upload.bin", "application/octet-stream"},
      {TDFileSource::data(std::string("\0\0\0\x18"
                                      "ftypmif1",
                                      12)),
       {},
       "upload.heic",
       "image/heic"},
      {TDFileSource::data(std::string("\0\0\0\x18"
                                      "ftypisom",
                                      12)),
       {},
       "upload.mp4",
       "video/mp4"},
      {TDFileSource::data(std::string("\0\0\0\x18"
                                      "ftypqt  ",
                                      12)),
       {},
       "upload.mov",
       "video/quicktime"},
      {TDFileSource::data(std::string("RIFF\x10\0\0\0WEBPVP8 ", 16)), {}, "upload.webp", "image/webp"},
      {TDFileSource::data("%PDF-1.7"), {}, "upload.pdf", "application/pdf"},
      {TDFileSource::url("/tmp/photo.JPG"), {}, "photo.JPG", "image/jpeg"},
      {TDFileSource::url("/tmp/notes.md"), {}, "notes.md", "application/octet-stream"},
      {TDFileSource::data(png), {{"CONTENT-TYPE", "image/x-mine"}}, "upload.png", "image/x-mine"},
      {TDFileSource::data(png, "my \"best\"\r\nshot.png", "image/png\r\n"), {}, "my _best_shot.png", "image/png"},
  };
  for (const auto& [file, headers, filename, type] : cases) {
    // A source given as a path holds no bytes here, so an empty string is passed and the name and
    // type rest on the path: photo.JPG gives image/jpeg despite the capitals, while notes.md falls
    // back to application/octet-stream.
    auto bytes = std::get_if<std::string>(&file.source);
    auto named = UploadForm::name(file, bytes ? *bytes : "", headers);
    EXPECT_EQ(named.filename, filename) << filename;
    EXPECT_EQ(named.contentType, type) << filename;
  }
  EXPECT_EQ(backendUploadPhase("uploading"), BackendUploadPhase::uploading);
  // Phase names are matched with their case, so a capital letter gives no phase at all.
  EXPECT_FALSE(backendUploadPhase("Uploading"));
  // A total of zero must give 0.0 instead of a division by zero.
  EXPECT_EQ((BackendUploadProgress{BackendUploadPhase::uploading, 0, 0}).fraction(), 0.0);
  // The fraction is not clamped: 150 of 100 bytes reads as 1.5, so a caller drawing a bar has to
  // limit it.
  EXPECT_EQ((BackendUploadProgress{BackendUploadPhase::uploading, 150, 100}).fraction(), 1.5);
}

// Fixture that joins a fake core to the test backend. The core's callbacks capture this, so they
// must not be called after the fixture is gone.
class Uploads : public Tandry::Testing::BackendFixture {
 protected:
  void SetUp() override {
    BackendFixture::SetUp();
    // A skip in the base SetUp returns from that function alone, so the derived one has to stop by
    // itself before it uses the backend.
    if (IsSkipped()) return;
    core = std::make_shared<Testing::FakeCore>(std::map<std::string, std::string>{{"backend", backend.base()}},
                                               [this](const Tandry::URL&) { return transport(); });
    // Created once and kept in a member, so the uploads of one test go through the same transport.
    uploader = transport();
    core->uploader = [this](const Tandry::TandryCall& call, const CoreClient::Progress& progress) {
      return uploader->upload(call, progress);
    };
  }

  // Runs one upload to its end and returns the outcome, which lets the tests stay ordinary
  // functions. The lambda captures by reference and the result is read right after runTask, so the
  // task has to be finished by then.
  std::expected<Avatar, RouteFailure> upload(const std::shared_ptr<const TndBackendClient>& client,
                                             const UploadAvatar& route, const TDFileSource& file) {
    std::optional<std::expected<Avatar, RouteFailure>> result;
    const TndBackendClient::UploadProgress told = [this](const BackendUploadProgress& progress) {
      // The same mutex is taken by the test that reads the reports, since progress may be told
      // from another thread.
      std::lock_guard guard(mutex);
      reports.push_back(progress);
    };
    Tandry::Testing::runTask(
        [&]() -> Tandry::Runtime::Task<void> { result.emplace(co_await client->call(route, file, told)); });
    return std::move(*result);
  }

  std::shared_ptr<Testing::FakeCore> core;
  std::shared_ptr<Tandry::HTTPTransport> uploader;
  std::mutex mutex;
  std::vector<BackendUploadProgress> reports;
};

TEST_F(Uploads, OneMultipartPostToTheStoragePath) {
  backend.answer(
      {{{"path", "/storage/upload/backend/media%2Favatar"}, {"status", 201}, {"body", R"({"url":"https://x/a"})"}}});
  const std::string png("\x89PNG\r\n\x1a\nrest", 12);
  // Each header has its own fate: content-type describes the file part and not the request,
  // X-Trace is passed on, and a Content-Length of 9 must not cut the form short.
  UploadAvatar route{AvatarInput{"s/1"}, {{"Content-Length", "9"}, {"content-type", "image/x-png"}, {"X-Trace", "t"}}};
  auto avatar = upload(tandro(core, "backend"), route, TDFileSource::data(png));
  ASSERT_TRUE(avatar) << avatar.error().error.errorDescription();
  EXPECT_EQ(avatar->url, "https://x/a");
  auto requests = backend.requests();
  // Must hold before the first request is indexed below, and also shows that the upload was sent
  // once.
  ASSERT_EQ(requests.size(), 1u);
  const auto& sent = requests[0];
  EXPECT_EQ(sent["method"], "POST");
  EXPECT_EQ(sent["target"], "/storage/upload/backend/media%2Favatar");
  EXPECT_EQ(TestBackend::header(sent, "x-trace"), "t");
  EXPECT_EQ(TestBackend::header(sent, "idempotency-key").size(), 37u);
  const std::string type = TestBackend::header(sent, "content-type");
  ASSERT_TRUE(type.starts_with("multipart/form-data; boundary=Tandry-")) << type;
  const std::string boundary = type.substr(type.find('=') + 1);
  // Seven characters are the prefix Tandry- and 36 are the part that differs per upload, which is
  // why the expected body is built from the received boundary.
  EXPECT_EQ(boundary.size(), 7u + 36u);
  // Compares the form byte for byte: the JSON part comes first, then the file. The file is called
  // upload.png from its leading bytes although its type comes from the caller's header, and the
  // slash in s/1 is written escaped.
  EXPECT_EQ(
      TestBackend::body(sent),
      "--" + boundary +
          "\r\nContent-Disposition: form-data; name=\"body\"\r\nContent-Type: application/json\r\n\r\n"
          R"({"show_id":"s\/1"})"
          "\r\n--" +
          boundary +
          "\r\nContent-Disposition: form-data; name=\"file\"; filename=\"upload.png\"\r\nContent-Type: image/x-png"
          "\r\n\r\n" +
          png + "\r\n--" + boundary + "--\r\n");
  // Progress counts the whole form, boundaries and part headers included, not just the 12 bytes of
  // the file.
  const auto total = static_cast<std::int64_t>(TestBackend::body(sent).size());
  std::lock_guard guard(mutex);
  // At least a starting report, one while sending and the closing one. The number in between
  // depends on how the transport splits the writes, so it is not fixed.
  ASSERT_GE(reports.size(), 3u);
  EXPECT_EQ(reports.front(), (BackendUploadProgress{BackendUploadPhase::uploading, 0, total}));
  EXPECT_EQ(reports.back(), (BackendUploadProgress{BackendUploadPhase::processing, total, total}));
  // Processing has to be told exactly once, however often the transport reports a full count.
  int processing = 0;
  for (const auto& report : reports) processing += report.phase == BackendUploadPhase::processing;
  EXPECT_EQ(processing, 1);
}

TEST_F(Uploads, FormWithoutBodyAndTheCallersKey) {
  backend.answer({{{"status", 200}, {"body", R"({"url":"u"})"}}});
  // A key set by the caller is kept as it is, where the test above lets the client make one.
  UploadAvatar route{std::nullopt, {{"idempotency-key", "mine"}}};
  ASSERT_TRUE(upload(tandro(core, "backend"), route, TDFileSource::data("abc")));
  auto sent = backend.requests().at(0);
  EXPECT_EQ(TestBackend::header(sent, "idempotency-key"), "mine");
  EXPECT_EQ(TestBackend::body(sent).find("name=\"body\""), std::string::npos);
  EXPECT_NE(TestBackend::body(sent).find("filename=\"upload.bin\"\r\nContent-Type: application/octet-stream"),
            std::string::npos);
}

// Three failures from different stages: reading the file, finding a way to upload, and the
// backend's refusal.
TEST_F(Uploads, Failures) {
  auto address = *tandro(core, *Tandry::URL::parse(backend.base()));
  // This client cannot upload either, yet the unreadable file is the error that comes back, so the
  // file is read before that check.
  auto missing = upload(address, UploadAvatar{}, TDFileSource::url("/nonexistent/photo.png"));
  ASSERT_FALSE(missing);
  EXPECT_EQ(missing.error().error.errorDescription(), "Could not read the file: No such file or directory");
  auto noUploads = upload(address, UploadAvatar{}, TDFileSource::data("x"));
  EXPECT_EQ(noUploads.error().error.errorDescription(),
            "this backend's client uploads nothing: it was made for an address, not for a machine of the environment");
  backend.answer({{{"status", 413}, {"body", R"({"error":"too_large","error_description":"Too large."})"}}});
  auto refused = upload(tandro(core, "backend"), UploadAvatar{}, TDFileSource::data("x"));
  // The code comes from the error member of the JSON reply, not from the status 413.
  EXPECT_EQ(refused.error().error.code(), "too_large");
}

TEST(UploadProgress, ReportsFollowTheCore) {
  auto core = std::make_shared<Testing::FakeCore>(
      std::map<std::string, std::string>{{"backend", "https://b.example"}},
      [](const Tandry::URL&) { return std::make_shared<Testing::ScriptedTransport>(); });
  std::vector<std::pair<std::int64_t, std::int64_t>> script;
  // Holds the script by reference, so each run can replace its contents without installing a new
  // uploader.
  core->uploader = [&script](const Tandry::TandryCall&, const CoreClient::Progress& progress)
      -> Tandry::Runtime::Task<std::expected<Tandry::TandryReply, Tandry::TandryError>> {
    for (auto [sent, expected] : script) progress(sent, expected);
    co_return Tandry::TandryReply{200, {}, R"({"url":"u"})"};
  };
  auto client = tandro(core, "backend");
  // Plays one list of sent and expected pairs through a fresh upload and returns the reports it
  // caused.
  auto run = [&](std::vector<std::pair<std::int64_t, std::int64_t>> reported) {
    script = std::move(reported);
    std::vector<BackendUploadProgress> reports;
    const TndBackendClient::UploadProgress told = [&](const BackendUploadProgress& p) { reports.push_back(p); };
    const UploadAvatar route;
    const TDFileSource file = TDFileSource::data("x");
    Tandry::Testing::runTask([&]() -> Tandry::Runtime::Task<void> { co_await client->call(route, file, told); });
    return reports;
  };
  using P = BackendUploadProgress;
  const auto up = BackendUploadPhase::uploading;
  const auto done = BackendUploadPhase::processing;
  auto unknown = run({{5, 0}});
  // Read from the first report because the form's size is the client's own figure. It serves the
  // second run as well, since the same file and route make a form of equal length.
  const std::int64_t total = unknown.front().totalBytes;
  // An expected count of 0 means the size is unknown, so the pair 5 and 0 becomes 5 of the form's
  // own total.
  EXPECT_EQ(unknown, (std::vector<P>{{up, 0, total}, {up, 5, total}, {done, total, total}}));
  // Once the transport names a total of 100 it replaces the form's size, also in the closing
  // report. The opening report comes before any transport figure and keeps the form's size.
  EXPECT_EQ(run({{50, 100}, {100, 100}}),
            (std::vector<P>{{up, 0, total}, {up, 50, 100}, {up, 100, 100}, {done, 100, 100}}));
}

}  // namespace
}  // namespace Tandro
