/*
 * Runs the dial-around. StartOrStop checks the booth, the autonomous state and the message sound,
 * then loads the list into the cursor, reconciles the counters and starts. During a run,
 * NextNumber hands out numbers and RecordAttempt journals each outcome. The counters live in the
 * application configuration and are read and written around every step, and version_ is bumped on
 * each change. FormList rebuilds the list from a file and resets the counters. Both FormList and
 * StartOrStop hold listMutex_, so a list cannot be rebuilt while a start is loading it.
 */
#include "services/around/DialAroundService.h"

#include <fmt/format.h>

#include <algorithm>

#include "common/DateText.h"
#include "common/JournalRecord.h"
#include "services/around/DialAroundTexts.h"
#include "state/AppConfigFields.h"
#include "store/StoreError.h"
#include "store/WriteRetry.h"

namespace miradel {

namespace {

using namespace appcfg;

// The formation date is kept terminated inside its 32 characters. A list never formed has
// no date (the field then holds 32 '0').
std::string TableDateText(const std::string& raw) {
    // Cut at the first NUL. Text that is empty or made only of '0' characters counts as having no
    // date.
    const std::string text = raw.substr(0, raw.find('\0'));
    return text.find_first_not_of('0') == std::string::npos ? std::string() : text;
}

}  // namespace

DialAroundService::DialAroundService(DialAroundDeps deps) : d_(std::move(deps)) {}

bool DialAroundService::RemoteModeOn() const {
    return d_.config.Get(kRemoteAround);
}

std::optional<PromptRequest> DialAroundService::Shown(std::string_view text,
                                                      std::string_view caption,
                                                      PromptIcon icon) const {
    return PromptRequest{std::string(text), std::string(caption), PromptButtons::Ok, icon};
}

std::filesystem::path DialAroundService::MessageFile() const {
    const std::filesystem::path name = d_.config.Get(kAroundMessageFile);
    // A relative name is taken from the working folder.
    return name.is_absolute() ? name : d_.workDir / name;
}

DialAroundCounters DialAroundService::ReadCounters() const {
    DialAroundCounters c;
    c.remaining = d_.config.Get(kAroundRemaining);
    c.position = d_.config.Get(kAroundPosition);
    c.pass = d_.config.Get(kAroundPass);
    c.attempts = d_.config.Get(kAroundAttempts);
    c.successes = d_.config.Get(kAroundSuccesses);
    return c;
}

// All five counters are written in one Modify, so they change together.
void DialAroundService::WriteCounters(const DialAroundCounters& c) {
    d_.config.Modify([&c](AppConfigData& data) {
        data.Set(kAroundRemaining, c.remaining);
        data.Set(kAroundPosition, c.position);
        data.Set(kAroundPass, c.pass);
        data.Set(kAroundAttempts, c.attempts);
        data.Set(kAroundSuccesses, c.successes);
    });
    ++version_;
}

DialAroundStatistics DialAroundService::Statistics() const {
    const DialAroundCounters c = ReadCounters();
    return {d_.config.Get(kAroundTableSize), c.pass, c.attempts, c.successes,
            TableDateText(d_.config.Get(kAroundTableDate))};
}

std::string DialAroundService::StatisticsMessage() const {
    const DialAroundStatistics s = Statistics();
    // Fields are separated by colons. For example, size 100, pass 2, 150 attempts, 40 successes
    // and no date give "A:100:2:150:40::".
    return fmt::format("A:{}:{}:{}:{}:{}:", s.tableSize, s.pass, s.attempts, s.successes,
                       s.tableDate);
}

void DialAroundService::Notice(std::string_view text) {
    if (!RemoteModeOn()) {
        return;
    }
    if (RemoteNoticeSink* sink = d_.shelf.Find<RemoteNoticeSink>()) {
        sink->Notice(text);
    }
}

StartStopOutcome DialAroundService::StartOrStop() {
    const bool remote = RemoteModeOn();
    // The checks run in this order: booth, then autonomous state, then stopping a run that is
    // going. So a running run cannot be stopped here once its panel setting is negative.
    if (d_.config.Get(kAroundPanel) < 0) {
        return {StartStopResult::kRefused,
                Shown(around::kNoBooth, around::kNoBoothCaption, PromptIcon::Error)};
    }
    if (d_.autonomous && d_.autonomous()) {
        return {StartStopResult::kRefused,
                Shown(around::kAutonomous, around::kAutonomousCaption, PromptIcon::Error)};
    }
    if (running_) {
        StopRun();
        return {StartStopResult::kStopped, std::nullopt};
    }
    // The message is read whole and played once: a check that the sound works.
    LoadedSound loaded = LoadSoundFile(MessageFile());
    if (loaded.error != SoundLoadError::kNone) {
        message_.clear();
        // In remote mode the refusal carries no prompt.
        if (remote) {
            return {StartStopResult::kRefused, std::nullopt};
        }
        return {StartStopResult::kRefused,
                loaded.error == SoundLoadError::kCannotOpen
                    ? Shown(kSoundCannotOpen, kSoundCannotOpenCaption, PromptIcon::Error)
                    : Shown(kSoundCannotRead, kSoundCannotReadCaption, PromptIcon::Error)};
    }
    message_ = std::move(loaded.image);
    d_.sound.Play(message_);
    std::lock_guard lock(listMutex_);
    try {
        cursor_.Load(ReadRingRound(d_.store));
    } catch (const StoreError& error) {
        return {StartStopResult::kRefused, Shown(error.what(), "Error Around", PromptIcon::Error)};
    }
    DialAroundCounters counters = ReadCounters();
    // Counters are reconciled before Start, so the cursor's position is set against the corrected
    // counts.
    CatchUpWithTheList(counters);
    cursor_.Start(counters, d_.config.Get(kAroundMoveCursor), d_.config.Get(kAroundNextRecord));
    WriteCounters(counters);
    running_ = true;
    d_.log.LogEvent(OperatorLogEvent::kDialAroundStarted);
    if (d_.runStarted) {
        d_.runStarted();
    }
    return {StartStopResult::kStarted, std::nullopt};
}

void DialAroundService::CatchUpWithTheList(DialAroundCounters& counters) const {
    // Each attempt's rows are durable when its booth event ends; app.cfg follows within the
    // save timer's period. After a kill in between the list is ahead, and it wins.
    int64_t good = 0;
    int64_t recorded = 0;
    for (const RingRoundRow& row : cursor_.Rows()) {
        good += row.goodAttempts;
        recorded += row.goodAttempts + row.badAttempts;
    }
    // For example, if the list holds 12 good attempts, the counters say 10 successes and 5
    // remaining, then successes become 12 and remaining becomes 3. Remaining never drops below 0.
    if (good > counters.successes) {
        const int64_t missed = good - counters.successes;
        counters.successes = static_cast<int32_t>(good);
        counters.remaining =
            static_cast<int32_t>(std::max<int64_t>(0, counters.remaining - missed));
    }
    counters.attempts = static_cast<int32_t>(std::max<int64_t>(counters.attempts, recorded));
}

void DialAroundService::StopRun() {
    // exchange makes a second StopRun do nothing. Only the call that cleared the flag stops the
    // sound and logs the stop.
    if (!running_.exchange(false)) {
        return;
    }
    d_.sound.Stop();
    cursor_.Load({});
    d_.log.LogEvent(OperatorLogEvent::kDialAroundStopped);
    ++version_;
}

// Unlike StopRun, ending does not stop the sound or log an event. It tells the remote station "Q:"
// instead.
void DialAroundService::EndRun() {
    // Every number reached, or none eligible: the run ends by itself.
    running_ = false;
    cursor_.Load({});
    Notice("Q:");
    ++version_;
}

int32_t DialAroundService::NextNumber() {
    // In test mode the test number is returned each time, and the counters are left as they are.
    if (TestMode()) {
        return d_.config.Get(kAroundTestNumber);
    }
    DialAroundCounters counters = ReadCounters();
    const EligibilityRule rule{d_.config.Get(kAroundOnlyAllowedCalls),
                               d_.config.Get(kAroundAllowedCalls)};
    const std::optional<int32_t> number = cursor_.Next(counters, rule);
    // The counters are written even when no number is found, because Next may have moved the pass
    // and the position.
    WriteCounters(counters);
    if (!number) {
        // 0 means no number, and the run has ended.
        EndRun();
        return 0;
    }
    Notice(StatisticsMessage());
    return *number;
}

void DialAroundService::RecordAttempt(int32_t messageSeconds) {
    if (TestMode()) {
        return;
    }
    // Current is null before the first number is taken and after the list is cleared by a stop or
    // end.
    RingRoundRow* row = cursor_.Current();
    if (row == nullptr) {
        return;
    }
    DialAroundCounters counters = ReadCounters();
    // Any positive duration counts as a success and is journalled in TABLEROUND. In either case
    // the row's two counts in RINGROUND are updated together.
    if (messageSeconds > 0) {
        row->goodAttempts += 1;
        counters.successes += 1;
        if (counters.remaining != 0) {
            counters.remaining -= 1;
        }
        const LocalDateTime now = d_.clock.Now();
        StageWithRetry(JournalRecord::Insert("TABLEROUND")
                           .Set("NUMBER", int64_t{row->number})
                           .Set("DURATION", int64_t{messageSeconds})
                           .Set("_DATE", RecordDateOf(now))
                           .Set("_TIME", RecordTimeOf(now)));
    } else {
        row->badAttempts += 1;
    }
    StageWithRetry(JournalRecord::Update("RINGROUND")
                       .Set("BAD_ATTEMPT", int64_t{row->badAttempts})
                       .Set("GOOD_ATTEMPT", int64_t{row->goodAttempts})
                       .Where("NUMBER", int64_t{row->number}));
    WriteCounters(counters);
}

void DialAroundService::StageWithRetry(JournalRecord record) {
    // When staging fails, the error status is set, the event is logged and the operator is asked
    // later. A Yes answer stages the record again through onEngine, and that attempt may ask
    // again.
    if (d_.ledger.Stage(record)) {
        return;
    }
    d_.store.LastError().Set(0, std::string(kStatusErrorAround));
    d_.log.LogEvent(OperatorLogEvent::kDatabaseError);
    d_.prompt.AskLater({std::string(kWriteRetryQuestion), std::string(kWriteRetryCaption),
                        PromptButtons::YesNo, PromptIcon::Question},
                       [this, record = std::move(record)](PromptAnswer answer) {
                           if (answer == PromptAnswer::Yes && d_.onEngine) {
                               d_.onEngine([this, &record] { StageWithRetry(record); });
                           }
                       });
}

void DialAroundService::SetLastRecorded(int32_t number) {
    d_.config.Set(kAroundNextRecord, number);
}

void DialAroundService::PlayMessage() {
    d_.sound.Play(message_);
}

void DialAroundService::StopMessage() {
    d_.sound.Stop();
}

bool DialAroundService::TryPlaySilent() {
    return d_.sound.TryPlaySilent();
}

FormOutcome DialAroundService::FormList(const std::filesystem::path& file) {
    const bool remote = RemoteModeOn();
    // In remote mode prompts are suppressed. A store error is still shown through Shown directly.
    const auto shown = [&](std::string_view text, std::string_view caption, PromptIcon icon) {
        return remote ? std::nullopt : Shown(text, caption, icon);
    };
    std::lock_guard lock(listMutex_);
    if (running_) {
        // The second field is true only for this refusal, because a run is going.
        return {0, true, shown(around::kRunGoing, around::kRunGoingCaption, PromptIcon::Error)};
    }
    int32_t count = 0;
    try {
        count = d_.store.RebuildRingRound(file);
    } catch (const StoreError& error) {
        return {0, false, Shown(error.what(), around::kListNotFormedCaption, PromptIcon::Error)};
    }
    // A file that yields no rows counts as a list not formed, and the counters are left as they
    // were.
    if (count <= 0) {
        return {0, false,
                shown(around::kListNotFormed, around::kListNotFormedCaption, PromptIcon::Error)};
    }
    std::string date = DateText(d_.clock.Now());
    // The NUL terminates the date inside its field, and TableDateText cuts the text there.
    date.push_back('\0');
    // A new list starts a fresh run: remaining and the table size equal the row count, the pass is
    // 1, and the other counters are 0.
    d_.config.Modify([&](AppConfigData& data) {
        data.Set(kAroundRemaining, count);
        data.Set(kAroundTableSize, count);
        data.Set(kAroundPosition, 0);
        data.Set(kAroundPass, int16_t{1});
        data.Set(kAroundAttempts, 0);
        data.Set(kAroundSuccesses, 0);
        data.Set(kAroundTableDate, date);
    });
    ++version_;
    d_.log.LogEvent(OperatorLogEvent::kDialAroundTableFormed);
    return {count, false,
            shown(around::kListFormed, around::kListFormedCaption, PromptIcon::Information)};
}

// Plays the file once without touching message_, so the run's message is unchanged.
std::optional<PromptRequest> DialAroundService::SoundCheck(const std::filesystem::path& file) {
    const LoadedSound loaded = LoadSoundFile(file);
    if (loaded.error == SoundLoadError::kCannotOpen) {
        return Shown(kSoundCannotOpen, kSoundCannotOpenCaption, PromptIcon::Error);
    }
    if (loaded.error == SoundLoadError::kCannotRead) {
        return Shown(kSoundCannotRead, kSoundCannotReadCaption, PromptIcon::Error);
    }
    d_.sound.Play(loaded.image);
    return std::nullopt;
}

bool DialAroundService::StartOrStopRun() {
    const StartStopOutcome outcome = StartOrStop();
    if (outcome.message) {
        // Shown on the office's own screen; the engine does not wait for it.
        d_.prompt.AskLater(*outcome.message, [](PromptAnswer) {});
    }
    return RunOn();
}

bool DialAroundService::LoadMessageSound(const std::string& fileName) {
    // The previous message is let go first, whatever the new one turns out to be.
    message_.clear();
    const std::filesystem::path name(fileName);
    // A name from the remote station stays inside the working folder.
    if (fileName.empty() || name.is_absolute() || name.has_root_name()) {
        return false;
    }
    for (const auto& part : name) {
        if (part == "..") {
            return false;
        }
    }
    std::error_code error;
    // weakly_canonical resolves links in the existing part of the path. The target must then begin
    // with every component of the folder.
    const auto folder = std::filesystem::weakly_canonical(d_.workDir, error);
    const auto target = std::filesystem::weakly_canonical(d_.workDir / name, error);
    if (error || std::mismatch(folder.begin(), folder.end(), target.begin(), target.end()).first !=
                     folder.end()) {
        return false;  // a link that leads out of the folder
    }
    LoadedSound loaded = LoadSoundFile(d_.workDir / name);
    if (loaded.error != SoundLoadError::kNone) {
        return false;
    }
    message_ = std::move(loaded.image);
    d_.sound.Play(message_);
    // The name is stored only after the sound has loaded.
    d_.config.Set(kAroundMessageFile, fileName);
    return true;
}

bool DialAroundService::RebuildListFrom(const std::string& path) {
    // True when at least one row was formed; the prompt is dropped.
    return FormList(path).count > 0;
}

}  // namespace miradel
