#include "Tandro/TDBackend.hpp"
#include "Tandro/Tandro.hpp"
#include "support/BackendFixture.hpp"
#include "support/FakeCore.hpp"
#include "support/TestKeys.hpp"
#include "support/RouteFailure.hpp"

#include <gtest/gtest.h>

namespace Tandro {
namespace {

using Tandry::Testing::TestBackend;
using Testing::KeyPair;

using Testing::RouteFailure;

struct Card {
  std::string number;
  int pin = 0;
  std::string label;
  static auto wireFields() {
    return std::tuple{wireField("number", &Card::number), wireField("pin", &Card::pin),
                      wireField("label", &Card::label)};
  }
};

struct Saved {
  std::string token;
  std::string plain;
  static auto wireFields() { return std::tuple{wireField("token", &Saved::token), wireField("plain", &Saved::plain)}; }
};

struct SaveCard {
  using Response = Saved;
  using Failure = RouteFailure;
  std::string wallet;
  Card card;
  TDEncryption places{{"/body/number", "/body/pin"}, {"/response/token"}};
  TDRequest tdRequest() const {
    return {TDMethod::post, {"wallets", TDPathSegment::param(wallet), "cards"}, TDWireValue(card), {}, {}};
  }
  bool idempotent() const { return true; }
  std::optional<TDEncryption> encryption() const { return places; }
};

class Console : public SealedValueConsole {
 public:
  std::uint64_t consoleEpoch() override { return 7; }
  bool keepsSealedValues() override { return keeping; }
  void keepSealed(const std::string& sealed, const std::string& plain, const std::string& field,
                  std::uint64_t epoch) override {
    kept.push_back({sealed.substr(0, 5), plain, field, std::to_string(epoch)});
  }
  bool keeping = true;
  std::vector<std::vector<std::string>> kept;
};

class SealedCalls : public Tandry::Testing::BackendFixture {
 protected:
  const std::string project = "0b0f5a53-1d41-4a8e-9e2c-5b1b9d6c2f10";
  KeyPair signing = KeyPair::signing();
  KeyPair listKey = KeyPair::listKey();
  std::shared_ptr<Console> console = std::make_shared<Console>();

  void SetUp() override {
    BackendFixture::SetUp();
    if (IsSkipped()) return;
    core = std::make_shared<Testing::FakeCore>(std::map<std::string, std::string>{{"backend", backend.base()}},
                                               [this](const Tandry::URL&) { return transport(); });
    core->main = transport();
  }
  std::shared_ptr<const TndBackendClient> client(TDTransitConfig config) {
    return tandro(core, "backend", config, console);
  }
  TDTransitConfig config() const { return {project, signing.publicText()}; }

  nlohmann::json keyList() const {
    return {{"path", "/secrets/transit/public"},
            {"keylist",
             {{"signing_key", signing.privateText()},
              {"project", project},
              {"keys", {{{"kid", "t1"}, {"key", listKey.publicText()}}}}}}};
  }
  nlohmann::json transitAnswer(nlohmann::json seal, std::string body, int status = 200) const {
    std::string info = TndBackendClient::bindingInfo(project, SaveCard{"w 1", {}}.tdRequest());
    return {{"path", "/wallets/w%201/cards"},
            {"status", status},
            {"body", std::move(body)},
            {"transit",
             {{"private_key", listKey.privateText()},
              {"info_b64", Transit::encodeBase64URL(info)},
              {"open", {"/body/number", "/body/pin"}},
              {"seal", std::move(seal)}}}};
  }
  std::expected<Saved, RouteFailure> save(const std::shared_ptr<const TndBackendClient>& with) {
    std::optional<std::expected<Saved, RouteFailure>> result;
    const SaveCard route{"w 1", Card{"4242 4242", 1234, "work"}};
    Tandry::Testing::runTask([&]() -> Tandry::Runtime::Task<void> { result.emplace(co_await with->call(route)); });
    return std::move(*result);
  }

  std::shared_ptr<Testing::FakeCore> core;
};

TEST_F(SealedCalls, TheServerOpensWhatIsSealedAndItsAnswerOpensHere) {
  backend.answer({keyList(), transitAnswer({{"/response/token", "tok-1"}}, R"({"token":"","plain":"p"})")});
  auto saved = save(client(config()));
  ASSERT_TRUE(saved) << saved.error().error.errorDescription();
  EXPECT_EQ(saved->token, "tok-1");
  EXPECT_EQ(saved->plain, "p");
  auto requests = backend.requests();
  ASSERT_EQ(requests.size(), 2u);
  const auto& sent = requests[1];
  EXPECT_EQ(sent["kid"], "t1");
  EXPECT_EQ(sent["opened"]["/body/number"], R"("4242 4242")");
  EXPECT_EQ(sent["opened"]["/body/pin"], "1234");
  auto body = nlohmann::json::parse(TestBackend::body(sent));
  EXPECT_EQ(body["label"], "work");
  EXPECT_TRUE(body["number"].get<std::string>().starts_with("tdt1."));
  EXPECT_EQ(TestBackend::header(sent, "tandry-encryption").size(), 113u);
  EXPECT_EQ(TestBackend::header(sent, "idempotency-key").size(), 37u);
  // The console got the two sealed request values in order, then the opened answer value.
  ASSERT_EQ(console->kept.size(), 3u);
  EXPECT_EQ(console->kept[0], (std::vector<std::string>{"tdt1.", R"("4242 4242")", "number", "7"}));
  EXPECT_EQ(console->kept[1], (std::vector<std::string>{"tdt1.", "1234", "pin", "7"}));
  EXPECT_EQ(console->kept[2], (std::vector<std::string>{"tdt1.", R"("tok-1")", "token", "7"}));
}

TEST_F(SealedCalls, ARetiredKeyIsTriedOnceMoreWithAFreshList) {
  console->keeping = false;
  nlohmann::json retired = {
      {"path", "/wallets/w%201/cards"}, {"status", 400}, {"body", R"({"error":"encryption_key_retired"})"}};
  backend.answer(
      {keyList(), retired, keyList(), transitAnswer({{"/response/token", "t2"}}, R"({"token":"","plain":""})")});
  auto saved = save(client(config()));
  ASSERT_TRUE(saved) << saved.error().error.errorDescription();
  auto requests = backend.requests();
  ASSERT_EQ(requests.size(), 4u);
  EXPECT_NE(TestBackend::header(requests[1], "tandry-encryption"),
            TestBackend::header(requests[3], "tandry-encryption"));
  EXPECT_NE(TestBackend::header(requests[1], "idempotency-key"), TestBackend::header(requests[3], "idempotency-key"))
      << "the service may keep the refused answer under the first key";
  // Sealing asked the console and kept nothing; the opened answer is handed over, the console decides.
  ASSERT_EQ(console->kept.size(), 1u);
  EXPECT_EQ(console->kept[0][2], "token");

  backend.command({{"cmd", "reset"}});
  nlohmann::json unknown = {
      {"path", "/wallets/w%201/cards"}, {"status", 400}, {"body", R"({"error":"encryption_key_unknown"})"}};
  backend.answer({unknown, keyList(), unknown});
  auto failed = save(client(config()));
  ASSERT_FALSE(failed);
  EXPECT_EQ(failed.error().error.code(), "encryption_key_unknown");
  requests = backend.requests();
  ASSERT_EQ(requests.size(), 3u) << "the cached list, one fresh list, and no third attempt";
  EXPECT_EQ(TestBackend::header(requests[0], "idempotency-key"), TestBackend::header(requests[2], "idempotency-key"));
}

TEST_F(SealedCalls, AnswerPlacesThatDoNotOpen) {
  backend.answer({keyList(), transitAnswer(nlohmann::json::object(), R"({"token":"plain text","plain":""})")});
  auto failed = save(client(config()));
  ASSERT_FALSE(failed);
  EXPECT_EQ(failed.error().error.code(), "field_not_encrypted");
  EXPECT_EQ(failed.error().error.errorDescription(),
            "Decoding error: POST /wallets/w%201/cards: /response/token came plain where the backend's contract says "
            "it is encrypted");
}

TEST_F(SealedCalls, RefusedBeforeAnythingIsSent) {
  struct Case {
    const char* name;
    TDTransitConfig config;
    TDEncryption places;
    std::string code;
    std::string message;
  };
  const std::string op = "POST /wallets/w%201/cards";
  const std::vector<Case> cases{
      {"upper-case project id",
       {"0B0F5A53-1D41-4A8E-9E2C-5B1B9D6C2F10", signing.publicText()},
       {{"/body/pin"}, {}},
       "encryption_unconfigured",
       op + ": the backend's encryption is the project's id and its Ed25519 signing key, base64url"},
      {"padded signer",
       {project, signing.publicText() + "="},
       {{"/body/pin"}, {}},
       "encryption_unconfigured",
       op + ": the backend's encryption is the project's id and its Ed25519 signing key, base64url"},
      {"the body root",
       config(),
       {{"/body"}, {}},
       "encoding_error",
       op + ": its encrypted places are pointers under /body/ or /query/ (the request's) and /response (the answer's)"},
      {"another root",
       config(),
       {{"/bodyx/a"}, {}},
       "encoding_error",
       op + ": its encrypted places are pointers under /body/ or /query/ (the request's) and /response (the answer's)"},
      {"an answer place outside",
       config(),
       {{"/query/q"}, {"/responses/x"}},
       "encoding_error",
       op + ": its encrypted places are pointers under /body/ or /query/ (the request's) and /response (the answer's)"},
  };
  for (const auto& [name, withConfig, places, code, message] : cases) {
    std::optional<std::expected<Saved, RouteFailure>> result;
    SaveCard route{"w 1", {}};
    route.places = places;
    auto with = client(withConfig);
    Tandry::Testing::runTask([&]() -> Tandry::Runtime::Task<void> { result.emplace(co_await with->call(route)); });
    ASSERT_FALSE(*result) << name;
    EXPECT_EQ(result->error().error.code(), code) << name;
    EXPECT_EQ(result->error().error.payload<CodecFailure>()->message, message) << name;
  }
  auto plainClient = tandro(core, "backend");
  auto failed = save(plainClient);
  EXPECT_EQ(failed.error().error.code(), "encryption_unconfigured");
  EXPECT_TRUE(backend.requests().empty());
}

struct SealedTicks {
  struct Tick {
    int n = 0;
    static auto wireFields() { return std::tuple{wireField("n", &Tick::n)}; }
  };
  using Element = Tick;
  using Failure = RouteFailure;
  TDEncryption places;
  TDRequest tdRequest() const {
    return {TDMethod::post, {"ticks"}, TDWireValue(std::map<std::string, std::string>{{"secret", "s"}}), {}, {}};
  }
  std::optional<TDEncryption> encryption() const { return places; }
};

TEST_F(SealedCalls, StreamsSealTheirRequestAndOpenNoFrames) {
  auto with = client(config());
  const SealedTicks answerPlaces{{{"/body/secret"}, {"/response/n"}}};
  std::optional<std::string> refused;
  // A named root, as TDBackend.hpp asks.
  const TDBackend root{with};
  Tandry::Testing::runTask([&]() -> Tandry::Runtime::Task<void> {
    auto stream = co_await root.stream(answerPlaces);
    if (!stream) refused = stream.error().payload<CodecFailure>()->message;
  });
  EXPECT_EQ(refused, "POST /ticks: a stream's frames are not opened — its encryption names no place of the answer");
  EXPECT_TRUE(backend.requests().empty());

  backend.answer({keyList(), {{"path", "/ticks"}, {"chunks", {{{"data", "data: {\"n\":5}\n\n"}}}}}});
  const SealedTicks requestPlaces{{{"/body/secret"}, {}}};
  std::vector<int> ticks;
  Tandry::Testing::runTask([&]() -> Tandry::Runtime::Task<void> {
    auto stream = co_await with->stream(requestPlaces);
    if (!stream) co_return;
    while (auto tick = co_await stream->next()) ticks.push_back(tick->n);
  });
  EXPECT_EQ(ticks, std::vector<int>{5});
  auto requests = backend.requests();
  ASSERT_EQ(requests.size(), 2u);
  EXPECT_TRUE(nlohmann::json::parse(TestBackend::body(requests[1]))["secret"].get<std::string>().starts_with("tdt1."));
  EXPECT_EQ(TestBackend::header(requests[1], "tandry-encryption").size(), 113u);
}

TEST(SealedCallParts, BindingInfoAndClients) {
  TDRequest request{TDMethod::post, {"media", TDPathSegment::param("abc"), "jobs"}, {}, {}, {}};
  EXPECT_EQ(TndBackendClient::bindingInfo("p", request), std::string("tandry-encryption\0"
                                                                     "1\0p\0POST\0/media/{}/jobs\0abc",
                                                                     45));
  auto core = std::make_shared<Testing::FakeCore>(
      std::map<std::string, std::string>{{"backend", "https://b.example"}},
      [](const Tandry::URL&) { return std::make_shared<Testing::ScriptedTransport>(); });
  KeyPair one = KeyPair::signing();
  KeyPair two = KeyPair::signing();
  const std::string project = "0b0f5a53-1d41-4a8e-9e2c-5b1b9d6c2f10";
  auto plain = tandro(core, "backend");
  auto first = tandro(core, "backend", {project, one.publicText()});
  auto again = tandro(core, "backend", {project, one.publicText()});
  auto second = tandro(core, "backend", {project, two.publicText()});
  EXPECT_EQ(first, again);
  EXPECT_NE(first, second);
  EXPECT_NE(first, plain);
  EXPECT_EQ(tandro(core, "backend"), plain);
  EXPECT_FALSE(plain->transit);
  EXPECT_EQ(first->transit->keys, second->transit->keys) << "one key cache per core client";
  auto missing = tandro(core, "search", {project, one.publicText()});
  EXPECT_FALSE(missing->transit);
  EXPECT_TRUE(missing->unavailable);
}

}  // namespace
}  // namespace Tandro
