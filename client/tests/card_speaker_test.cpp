// Reading cards aloud with a speech output and players that make no sound: the clean-up for
// speech, the voice choice, the speaking state through stops and late reports, and word
// recordings fetched from the stand-in service into a temporary cache.
#include "RowNames.h"
#include "ServerFixture.h"
#include "speech/CardSpeaker.h"
#include "speech/LanguageRecognizer.h"
#include "speech/WordAudioCache.h"
#include "StandIn.h"

#include <QCoro/QCoroTask>
#include <QDeadlineTimer>
#include <QDir>
#include <QEventLoop>
#include <QFile>
#include <QPointer>
#include <QTemporaryDir>
#include <QThread>

#include <gtest/gtest.h>

#include <utility>

namespace tessalo {
namespace {

using namespace Qt::StringLiterals;
using test::PrintTo;
using Quality = VoiceInfo::Quality;

// Builds a voice of standard quality and no novelty unless told otherwise; the name is what the
// tests compare to see which voice was picked.
VoiceInfo voice(const QString& code, const QString& name, Quality quality = Quality::standard, bool novelty = false) {
  return VoiceInfo{code, name, quality, novelty};
}

// Runs the event loop until the condition holds or five seconds pass.
bool settleUntil(const std::function<bool()>& condition) {
  QDeadlineTimer deadline(5000);
  while (!condition()) {
    if (deadline.hasExpired()) return false;
    QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
    // Each pass handles events for at most 20 ms and then sleeps briefly; returning false on
    // timeout lets callers ASSERT and stop instead of hanging.
    QThread::msleep(2);
  }
  return true;
}

// Handles only the events already waiting, such as a queued finished report, without waiting for
// new ones.
void drain() { QCoreApplication::processEvents(); }

// Speech output that records what it is asked to say and with which voice; its voices stay hidden
// until list runs, and end lets a test report any turn as finished, in any order, as a slow engine
// might.
class FakeOutput final : public SpeechOutput {
 public:
  QList<VoiceInfo> voices() const override { return listed ? voices_ : QList<VoiceInfo>{}; }
  bool known() const override { return listed; }
  // The method is const, hence the mutable list; each waiting callback runs once, when list is
  // called.
  void whenKnown(const QObject*, std::function<void()> then) const override { waiting.append(std::move(then)); }
  // The engine lists its voices only now, as a speech service does in its own time.
  void list() {
    listed = true;
    // exchange empties the list before the callbacks run, so a callback that waits again is kept
    // for the next listing instead of running now or altering the list while it is walked.
    for (const auto& then : std::exchange(waiting, {})) then();
  }
  Turn say(const QString& text, const std::optional<VoiceInfo>& chosen, double) override {
    said << text;
    voicesUsed << (chosen ? chosen->name : u"default"_s);
    talking = true;
    // Turns count from 1 in the order of say calls, so the late-report test can end turn 1, 2 or 3
    // by number.
    return ++turns;
  }
  void stop() override {
    ++stops;
    talking = false;
  }
  bool speaking() const override { return talking; }
  QString userLanguage() const override { return user; }
  void end(Turn turn) {
    talking = false;
    emit finished(turn);
  }

  QList<VoiceInfo> voices_;
  bool listed = true;
  mutable QList<std::function<void()>> waiting;
  QString user = u"en-US"_s;
  QStringList said;
  QStringList voicesUsed;
  int stops = 0;
  Turn turns = 0;
  bool talking = false;
};

// Player that makes no sound: it keeps the last bytes given, and end or fail emit the signals the
// speaker listens for.
class FakePlayer final : public WordPlayer {
 public:
  void play(const QByteArray& bytes) override { played = bytes; }
  void stop() override { stopped = true; }
  void end() { emit finished(); }
  void fail() { emit failed(); }
  QByteArray played;
  bool stopped = false;
};

// Ignores its arguments and returns the fixed answer, counting calls so tests can show the
// recogniser was never asked.
class FakeRecognizer final : public LanguageRecognizer {
 public:
  QStringList candidates(const QString&, const QString&, const QString&) override {
    ++calls;
    return answer;
  }
  QStringList answer;
  int calls = 0;
};

class CardSpeakerTest : public ::testing::Test {
 protected:
  // The output is moved into the parts, so the fixture keeps only a raw pointer to it; each player
  // the factory makes is recorded through a QPointer, which turns null once the speaker deletes
  // that player.
  CardSpeakerTest() {
    CardSpeaker::Parts parts;
    auto made = std::make_unique<FakeOutput>();
    output = made.get();
    // Three voices of standard quality, one per language; the names us, fr and es are what the
    // voice tests compare.
    output->voices_ = {voice(u"en-US"_s, u"us"_s), voice(u"fr-FR"_s, u"fr"_s), voice(u"es-ES"_s, u"es"_s)};
    parts.output = std::move(made);
    parts.makePlayer = [this] {
      auto player = std::make_unique<FakePlayer>();
      players.push_back(player.get());
      return player;
    };
    parts.cache = WordAudioCache(cacheFolder());
    parts.recognizer = &recognizer;
    // Each log entry becomes "category: message", the form the log expectations use.
    parts.log = [this](const FlightRecorder::LogEntry& entry) { log << entry.category + u": "_s + entry.message; };
    // The speaker is the last member, so it is destroyed first, before the recogniser and the
    // temporary folder it was given.
    speaker = std::make_unique<CardSpeaker>(std::move(parts));
  }

  QString cacheFolder() const { return temp.filePath(u"WordAudio"_s); }
  QUrl recording(const QString& name) const {
    return QUrl(QString::fromStdString(service.baseUrl()) + u"/audio/"_s + name);
  }
  int recordingRequests() const {
    int n = 0;
    // rfind from position 0 can only match at the start, so this counts requests whose target
    // begins with /audio/.
    for (const auto& request : service.requests()) n += request.target.rfind("/audio/", 0) == 0;
    return n;
  }

  testing::StandIn service;
  QTemporaryDir temp;
  FakeRecognizer recognizer;
  FakeOutput* output = nullptr;
  std::vector<QPointer<FakePlayer>> players;
  QStringList log;
  std::unique_ptr<CardSpeaker> speaker;
};

struct SpeakableCase {
  const char* name;
  QString text;
  QString spoken;
};

class Speakable : public ::testing::TestWithParam<SpeakableCase> {};

TEST_P(Speakable, CleansTextForSpeech) { EXPECT_EQ(CardSpeaker::speakable(GetParam().text), GetParam().spoken); }

// The rows show the rules: a line break becomes a full stop and space unless the line already ends
// in a mark, runs of breaks and blanks shrink to one space, brackets are dropped but empty ones
// stay, a literal [...] becomes an ellipsis, and Unicode spaces and the paragraph separator count
// as blanks.
INSTANTIATE_TEST_SUITE_P(
    Texts, Speakable,
    ::testing::Values(SpeakableCase{"BlanksAndBreaksOnly", u" \n\t\n "_s, u""_s},
                      SpeakableCase{"TwoLinesGetAFullStop", u"perro\ndog"_s, u"perro. dog"_s},
                      SpeakableCase{"MarkKeepsOneSpaceOverEmptyLines", u"¡Hola!\n\n\n  amigo"_s, u"¡Hola! amigo"_s},
                      SpeakableCase{"ColonAndEllipsisKeepTheirMark", u"Note:\nsee…\nthis"_s, u"Note: see… this"_s},
                      SpeakableCase{"BracketsDropped", u"el [perro] come"_s, u"el perro come"_s},
                      SpeakableCase{"LiteralDotsBecomeEllipsis", u"Je [...] ici"_s, u"Je \u2026 ici"_s},
                      SpeakableCase{"EmptyBracketsStay", u"a [] b"_s, u"a [] b"_s},
                      SpeakableCase{"UnicodeSpaceAroundBreaks", u"uno\u00A0\n\u2003dos\u2029"_s, u"uno. dos"_s}),
    test::rowName<SpeakableCase>);

struct ScoreCase {
  const char* name;
  QString language;
  Quality quality;
  QString wanted;
  int score;
};

class Score : public ::testing::TestWithParam<ScoreCase> {};

TEST_P(Score, AddsLocaleAndQualityPoints) {
  const ScoreCase& row = GetParam();
  EXPECT_EQ(CardSpeaker::score(row.language, row.quality, row.wanted), row.score);
}

// Read together, the first two rows differ only in whether both regions are in the Americas, worth
// 3 points; an exact premium match scores 3 above a premium voice whose region and the wanted one
// are both in the Americas; a voice without a region scores below two differing regions; and codes
// match regardless of case or underscore versus hyphen, as fr_FR against FR-fr shows.
INSTANTIATE_TEST_SUITE_P(
    Voices, Score,
    ::testing::Values(ScoreCase{"AmericasBothSides", u"es-US"_s, Quality::enhanced, u"es-MX"_s, 23},
                      ScoreCase{"OneSideInTheAmericas", u"es-ES"_s, Quality::enhanced, u"es-MX"_s, 20},
                      ScoreCase{"NeitherInTheAmericas", u"en-GB"_s, Quality::standard, u"en-AU"_s, 13},
                      ScoreCase{"ExactPremium", u"fr_FR"_s, Quality::premium, u"FR-fr"_s, 36},
                      ScoreCase{"NoRegionOnOneSide", u"fr"_s, Quality::standard, u"fr-CA"_s, 10},
                      ScoreCase{"PremiumOtherVariantBeatsEnhancedExact", u"es-AR"_s, Quality::premium, u"es-MX"_s, 33}),
    test::rowName<ScoreCase>);

// For es-MX the es-US voice wins on its Americas points; the tie between en-GB and en-AU for en-IE
// keeps the first listed; a novelty voice is skipped even as an exact premium match, and when it
// is the only voice there is none; with no voice of the language the given fallback comes back,
// else no value.
TEST(BestVoice, HighestScoreWinsTiesKeepTheEarlierAndNoveltyNeverSpeaks) {
  const QList<VoiceInfo> spanish{voice(u"es-ES"_s, u"spain"_s, Quality::enhanced),
                                 voice(u"es-US"_s, u"states"_s, Quality::enhanced)};
  EXPECT_EQ(CardSpeaker::best(u"es-MX"_s, spanish)->name, u"states"_s);

  const QList<VoiceInfo> tied{voice(u"en-GB"_s, u"first"_s), voice(u"en-AU"_s, u"second"_s)};
  EXPECT_EQ(CardSpeaker::best(u"en-IE"_s, tied)->name, u"first"_s);

  const QList<VoiceInfo> novelty{voice(u"de-DE"_s, u"whisper"_s, Quality::premium, true),
                                 voice(u"de-AT"_s, u"plain"_s)};
  EXPECT_EQ(CardSpeaker::best(u"de-DE"_s, novelty)->name, u"plain"_s);
  EXPECT_FALSE(CardSpeaker::best(u"de-DE"_s, {novelty[0]}).has_value());

  const VoiceInfo fallback = voice(u"ja-JP"_s, u"engine"_s);
  EXPECT_EQ(CardSpeaker::best(u"ja-JP"_s, spanish, fallback), fallback);
  EXPECT_FALSE(CardSpeaker::best(u"ja-JP"_s, spanish).has_value());
}

// User and deck share the base language es, so the recogniser is skipped and the deck's es-MX
// region decides, picking the es-US voice.
TEST_F(CardSpeakerTest, SameBaseLanguageTakesTheDeckRegionWithoutAskingTheRecogniser) {
  output->user = u"es-ES"_s;
  output->voices_ = {voice(u"es-ES"_s, u"spain"_s, Quality::enhanced), voice(u"es-US"_s, u"states"_s, Quality::enhanced)};
  EXPECT_EQ(speaker->voice(u"Buenos días a todos"_s, u"es-MX"_s)->name, u"states"_s);
  EXPECT_EQ(recognizer.calls, 0);
}

// A deck language of only blanks is treated like none, so the voice follows the user's en-US.
TEST_F(CardSpeakerTest, BlankDeckLanguageCountsAsNone) {
  EXPECT_EQ(speaker->voice(u"le chien"_s, u" \n "_s)->name, u"us"_s);
  EXPECT_EQ(speaker->voice(u"le chien"_s, std::nullopt)->name, u"us"_s);
  EXPECT_EQ(recognizer.calls, 0);
}

TEST_F(CardSpeakerTest, ForeignDeckSpeaksUnlessTheTextIsPlainlyTheUsersOwn) {
  recognizer.answer = {u"en"_s};
  // One word is never plainly in any language: the recogniser is not asked.
  EXPECT_EQ(speaker->voice(u"chien"_s, u"fr"_s)->name, u"fr"_s);
  EXPECT_EQ(recognizer.calls, 0);
  // With only English in the answer the text counts as the user's own and the user's voice speaks
  // it; if the answer also holds French, or nothing, the deck's French voice is kept.
  EXPECT_EQ(speaker->voice(u"the dog, a loyal animal"_s, u"fr"_s)->name, u"us"_s);
  recognizer.answer = {u"en"_s, u"fr"_s};
  EXPECT_EQ(speaker->voice(u"the dog, a loyal animal"_s, u"fr"_s)->name, u"fr"_s);
  recognizer.answer = {};
  EXPECT_EQ(speaker->voice(u"the dog, a loyal animal"_s, u"fr"_s)->name, u"fr"_s);
}

struct PlainlyCase {
  const char* name;
  QString code;
  QString text;
  QString otherwise;
  bool plainly;
};

class PlainlyIn : public ::testing::TestWithParam<PlainlyCase> {};

TEST_P(PlainlyIn, RealFingerprints) {
  FingerprintRecognizer recognizer;
  const PlainlyCase& row = GetParam();
  EXPECT_EQ(SpeechLanguage::plainlyIn(row.code, row.text, row.otherwise, recognizer), row.plainly);
}

// Uses the real fingerprint recogniser: an unknown other language such as xq keeps even English
// text from counting as plainly English, and a script-qualified code such as zh-Hant-TW still
// matches Chinese text.
INSTANTIATE_TEST_SUITE_P(
    Sentences, PlainlyIn,
    ::testing::Values(
        PlainlyCase{"EnglishNoteOnAFrenchDeck", u"en-US"_s,
                    u"The word is used when you talk about something that happened yesterday."_s, u"fr"_s, true},
        PlainlyCase{"FrenchSentence", u"en-US"_s,
                    u"Le chien de mon voisin aboie toute la nuit quand il fait froid."_s, u"fr-FR"_s, false},
        PlainlyCase{"OneWord", u"en-US"_s, u"yesterday"_s, u"fr"_s, false},
        PlainlyCase{"UnknownLanguage", u"en-US"_s, u"The word is used when you talk about the weather."_s,
                    u"xq"_s, false},
        PlainlyCase{"ScriptVariantFingerprint", u"zh-Hant-TW"_s, u"我们今天去公园散步，天气很好。"_s, u"en"_s, true}),
    test::rowName<PlainlyCase>);

// Blank text is dropped before anything stops the current speech; the single log line shows the 8
// characters of "el perro" and the deck's es resolved to the es-ES voice.
TEST_F(CardSpeakerTest, BlankTextInterruptsNothing) {
  speaker->speak(u"el perro"_s, u"es"_s, u"question"_s);
  ASSERT_TRUE(speaker->speaking());
  speaker->speak(u" \n\n "_s, u"es"_s, u"answer"_s);
  EXPECT_TRUE(speaker->speaking());
  EXPECT_EQ(output->said, QStringList{u"el perro"_s});
  EXPECT_EQ(output->stops, 0);
  EXPECT_EQ(log, QStringList{u"speech: speak question: 8 characters in es-ES"_s});
}

// Turn 1 is stopped and its late finished report ignored; turn 2 is replaced by turn 3, so only
// the end of turn 3 ends speaking, and the told list shows a replacement reporting off and then on
// again.
TEST_F(CardSpeakerTest, LateReportsOfReplacedSpeechChangeNothing) {
  std::vector<bool> told;
  speaker->onSpeakingChange = [&](bool on) { told.push_back(on); };
  speaker->speak(u"first"_s, std::nullopt, u"question"_s);
  speaker->stop();
  EXPECT_FALSE(speaker->speaking());
  output->end(1);  // the cancellation arrives late
  drain();
  EXPECT_FALSE(speaker->speaking());

  speaker->speak(u"second"_s, std::nullopt, u"answer"_s);
  speaker->speak(u"third"_s, std::nullopt, u"answer"_s);
  output->end(2);
  drain();
  EXPECT_TRUE(speaker->speaking());
  output->end(3);
  drain();
  EXPECT_FALSE(speaker->speaking());
  EXPECT_EQ(told, (std::vector<bool>{true, false, true, false, true, false}));
}

// Before the voices are listed, speak already reports speaking but says nothing; listing sends the
// text with the French voice, and a stop before the next listing drops the waiting text for good.
TEST_F(CardSpeakerTest, SpeechWaitsForTheVoicesAndAStopDropsIt) {
  std::vector<bool> told;
  speaker->onSpeakingChange = [&](bool on) { told.push_back(on); };
  output->listed = false;
  speaker->speak(u"Bonjour à tous"_s, u"fr-FR"_s, u"question"_s);
  EXPECT_TRUE(speaker->speaking());
  EXPECT_TRUE(output->said.isEmpty());
  output->list();
  EXPECT_EQ(output->said, QStringList{u"Bonjour à tous"_s});
  EXPECT_EQ(output->voicesUsed, QStringList{u"fr"_s});

  output->listed = false;
  speaker->speak(u"Encore"_s, u"fr-FR"_s, u"answer"_s);
  speaker->stop();
  EXPECT_FALSE(speaker->speaking());
  output->list();
  EXPECT_EQ(output->said, QStringList{u"Bonjour à tous"_s});
  EXPECT_EQ(told, (std::vector<bool>{true, false, true, false}));
}

// With an empty second text the recording is all there is: once the player ends, speaking stops
// and the speech output is never used.
TEST_F(CardSpeakerTest, OneParagraphSettlesAfterTheRecording) {
  service.setRecording("perro.wav", "RIFF perro");
  speaker->speakWord(recording(u"perro.wav"_s), u""_s, u"perro"_s, u"es"_s, u"question"_s);
  EXPECT_TRUE(speaker->speaking());
  ASSERT_TRUE(settleUntil([&] { return !players.empty(); }));
  EXPECT_EQ(players[0]->played, "RIFF perro");
  players[0]->end();
  ASSERT_TRUE(settleUntil([&] { return !speaker->speaking(); }));
  EXPECT_TRUE(output->said.isEmpty());
  EXPECT_TRUE(log.contains(u"speech: speak question: the word's own recording"_s));
}

// After the recording ends, the second text, the sentence, goes to the speech output, and speaking
// lasts until that latest turn is reported finished.
TEST_F(CardSpeakerTest, WordThenSentenceSpeaksTheSentenceAfterTheRecording) {
  service.setRecording("perro.wav", "RIFF perro");
  speaker->speakWord(recording(u"perro.wav"_s), u"El perro duerme."_s, u"perro\n\nEl perro duerme."_s, u"es"_s,
                     u"answer"_s);
  ASSERT_TRUE(settleUntil([&] { return !players.empty(); }));
  players[0]->end();
  ASSERT_TRUE(settleUntil([&] { return !output->said.isEmpty(); }));
  EXPECT_EQ(output->said, QStringList{u"El perro duerme."_s});
  EXPECT_TRUE(speaker->speaking());
  output->end(output->turns);
  ASSERT_TRUE(settleUntil([&] { return !speaker->speaking(); }));
}

// A player failure falls back to the whole side, cleaned as speakable does, so the blank line
// becomes a full stop.
TEST_F(CardSpeakerTest, RecordingThatCannotPlaySpeaksTheSideWhole) {
  service.setRecording("broken.wav", "not a sound");
  speaker->speakWord(recording(u"broken.wav"_s), u"dos"_s, u"uno\n\ndos"_s, u"es"_s, u"answer"_s);
  ASSERT_TRUE(settleUntil([&] { return !players.empty(); }));
  players[0]->fail();
  ASSERT_TRUE(settleUntil([&] { return !output->said.isEmpty(); }));
  EXPECT_EQ(output->said, QStringList{u"uno. dos"_s});
  EXPECT_TRUE(speaker->speaking());
}

// A recording the service does not have never reaches a player; the whole side is spoken instead.
TEST_F(CardSpeakerTest, MissingRecordingSpeaksTheSideWhole) {
  speaker->speakWord(recording(u"gone.wav"_s), u""_s, u"perro"_s, u"es"_s, u"question"_s);
  ASSERT_TRUE(settleUntil([&] { return !output->said.isEmpty(); }));
  EXPECT_EQ(output->said, QStringList{u"perro"_s});
  EXPECT_TRUE(players.empty());
}

// The one delayed answer keeps the download in flight past the stop; the file still lands in the
// cache, but nothing plays or is spoken afterwards.
TEST_F(CardSpeakerTest, StopDuringTheDownloadKeepsTheRecordingAndPlaysNothing) {
  service.setRecording("slow.wav", "RIFF slow");
  service.inject({.method = "GET", .path = "/audio/slow.wav", .delay = std::chrono::milliseconds(300), .uses = 1});
  speaker->speakWord(recording(u"slow.wav"_s), u""_s, u"lento"_s, u"es"_s, u"question"_s);
  speaker->stop();
  EXPECT_FALSE(speaker->speaking());
  const QString file = WordAudioCache(cacheFolder()).file(recording(u"slow.wav"_s));
  ASSERT_TRUE(settleUntil([&] { return QFile::exists(file); }));
  drain();
  EXPECT_TRUE(players.empty());
  EXPECT_TRUE(output->said.isEmpty());
  EXPECT_FALSE(speaker->speaking());
}

TEST_F(CardSpeakerTest, NewerSpeechIgnoresTheOldPlayersEnd) {
  service.setRecording("perro.wav", "RIFF perro");
  speaker->speakWord(recording(u"perro.wav"_s), u"El perro duerme."_s, u"perro\n\nEl perro duerme."_s, u"es"_s,
                     u"answer"_s);
  ASSERT_TRUE(settleUntil([&] { return !players.empty(); }));
  players[0]->end();  // reported, not yet handled
  // The newer speak comes before the queued end is handled, so draining afterwards must not start
  // the old card's sentence.
  speaker->speak(u"otra tarjeta"_s, u"es"_s, u"question"_s);
  drain();
  EXPECT_EQ(output->said, QStringList{u"otra tarjeta"_s});
  EXPECT_TRUE(speaker->speaking());
  EXPECT_TRUE(players[0].isNull());  // stopped and dropped
}

// Destroying the speaker mid-download does not keep the file from reaching the cache, and no
// player is made for it.
TEST_F(CardSpeakerTest, DestroyedSpeakerIgnoresItsDownload) {
  service.setRecording("slow.wav", "RIFF slow");
  service.inject({.method = "GET", .path = "/audio/slow.wav", .delay = std::chrono::milliseconds(200), .uses = 1});
  speaker->speakWord(recording(u"slow.wav"_s), u""_s, u"lento"_s, u"es"_s, u"question"_s);
  speaker.reset();
  const QString file = WordAudioCache(cacheFolder()).file(recording(u"slow.wav"_s));
  ASSERT_TRUE(settleUntil([&] { return QFile::exists(file); }));
  drain();
  EXPECT_TRUE(players.empty());
}

class WordAudioCacheTest : public CardSpeakerTest {
 protected:
  // A new cache is built for every fetch, so a repeat fetch can only be served from the files on
  // disk; waitFor runs events until the coroutine finishes.
  std::optional<QByteArray> fetch(const QUrl& url, const QString& folder = {}) {
    const WordAudioCache cache(folder.isEmpty() ? cacheFolder() : folder);
    return QCoro::waitFor(cache.data(url));
  }
  QStringList files() const { return QDir(cacheFolder()).entryList(QDir::Files); }
};

// Two fetches make one request, sent without an authorization header, and leave one file.
TEST_F(WordAudioCacheTest, SecondPlayReadsTheCacheWithoutCredentials) {
  service.setRecording("perro.wav", "RIFF perro");
  EXPECT_EQ(fetch(recording(u"perro.wav"_s)), QByteArray("RIFF perro"));
  EXPECT_EQ(fetch(recording(u"perro.wav"_s)), QByteArray("RIFF perro"));
  EXPECT_EQ(recordingRequests(), 1);
  EXPECT_TRUE(service.requests().at(0).authorization.empty());
  EXPECT_EQ(files().size(), 1);
}

struct RefusedRecording {
  const char* name;
  int status;  // 0: served normally
  std::string body;
};

class RefusedRecordings : public WordAudioCacheTest, public ::testing::WithParamInterface<RefusedRecording> {};

// For a refused answer the service is told to return that status with the body; either way no
// value comes back and no file is written.
TEST_P(RefusedRecordings, GiveNothingAndWriteNothing) {
  const RefusedRecording& row = GetParam();
  service.setRecording("word.wav", row.body);
  if (row.status != 0) service.inject({.path = "/audio/word.wav", .status = row.status, .body = row.body});
  EXPECT_FALSE(fetch(recording(u"word.wav"_s)).has_value());
  EXPECT_TRUE(files().isEmpty());
}

INSTANTIATE_TEST_SUITE_P(Answers, RefusedRecordings,
                         ::testing::Values(RefusedRecording{"NotFound", 404, "gone"},
                                           RefusedRecording{"ServerError", 500, "broken"},
                                           RefusedRecording{"EmptyBody", 0, ""}),
                         test::rowName<RefusedRecording>);

// File and FTP addresses give no value and leave the cache empty.
TEST_F(WordAudioCacheTest, OnlyWebAddressesAreFetched) {
  EXPECT_FALSE(fetch(QUrl(u"file:///etc/hostname"_s)).has_value());
  EXPECT_FALSE(fetch(QUrl(u"ftp://127.0.0.1/word.wav"_s)).has_value());
  EXPECT_TRUE(files().isEmpty());
}

// A zero-byte cached file counts as missing: the recording is fetched again and the file
// overwritten with its bytes.
TEST_F(WordAudioCacheTest, EmptyCachedFileIsFetchedAgain) {
  service.setRecording("perro.wav", "RIFF perro");
  const QUrl url = recording(u"perro.wav"_s);
  ASSERT_TRUE(QDir().mkpath(cacheFolder()));
  QFile empty(WordAudioCache(cacheFolder()).file(url));
  ASSERT_TRUE(empty.open(QIODevice::WriteOnly));
  empty.close();
  EXPECT_EQ(fetch(url), QByteArray("RIFF perro"));
  EXPECT_EQ(recordingRequests(), 1);
  ASSERT_TRUE(empty.open(QIODevice::ReadOnly));
  EXPECT_EQ(empty.readAll(), "RIFF perro");
}

// Both addresses end in word.wav, yet each gets its own file, and the third fetch is served from
// disk, hence two requests.
TEST_F(WordAudioCacheTest, AddressesEndingAlikeKeepTheirOwnRecordings) {
  service.setRecording("a/word.wav", "first");
  service.setRecording("b/word.wav", "second");
  EXPECT_EQ(fetch(recording(u"a/word.wav"_s)), QByteArray("first"));
  EXPECT_EQ(fetch(recording(u"b/word.wav"_s)), QByteArray("second"));
  EXPECT_EQ(fetch(recording(u"a/word.wav"_s)), QByteArray("first"));
  EXPECT_EQ(files().size(), 2);
  EXPECT_EQ(recordingRequests(), 2);
}

// The folder path runs through a regular file, so it cannot be created; the bytes still come back,
// but nothing is cached and each fetch makes its own request.
TEST_F(WordAudioCacheTest, UnwritableFolderStillGivesTheBytes) {
  service.setRecording("perro.wav", "RIFF perro");
  QFile blocker(temp.filePath(u"file"_s));
  ASSERT_TRUE(blocker.open(QIODevice::WriteOnly));
  blocker.close();
  const QString folder = temp.filePath(u"file/WordAudio"_s);
  EXPECT_EQ(fetch(recording(u"perro.wav"_s), folder), QByteArray("RIFF perro"));
  EXPECT_EQ(fetch(recording(u"perro.wav"_s), folder), QByteArray("RIFF perro"));
  EXPECT_EQ(recordingRequests(), 2);
}

}  // namespace
}  // namespace tessalo
