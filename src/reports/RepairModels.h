#pragma once
// "Реиндексация базы данных" and "Ремонт таблиц базы данных" ("Верификация и восстановление
// таблиц"): the tables of both databases, each verified, rebuilt or reindexed on a connection
// of the work's own, so the booths' writes are never held behind the window. Running the work
// off the window thread is the window's part; these models may be worked from any one thread
// at a time and report progress through their callbacks.
#include <filesystem>
#include <functional>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "common/Clock.h"
#include "common/OperatorPrompt.h"
#include "store/Reindex.h"
#include "store/mainrepair.h"

namespace miradel {

inline constexpr const char* kReindexTitle = "Индексы";
inline constexpr const char* kRepairTitle = "Верификация и восстановление таблиц Paradox";

// The catalogued tables of both databases, sorted as the windows list them ("AVANSINFO" ...).
std::vector<std::string> MaintenanceTables();

class ReindexWindowModel {
  public:
    explicit ReindexWindowModel(std::filesystem::path workDir);

    // "<All Tables>" first, then the tables.
    std::vector<std::string> List() const;
    // Panel 1 and panel 2 of the status line, as the work goes on.
    std::function<void(int panel, const std::string& text)> show;

    struct Failure {
        std::string table;
        std::string text;  // "Невозможно регенерировать индексы INFO. Причина: ..."
    };
    // "Регенерация индексов" for the entry; returns the failures, each shown as a dialog.
    std::vector<Failure> Regenerate(const std::string& entry);

  private:
    std::filesystem::path workDir_;
};

class RepairWindowModel {
  public:
    RepairWindowModel(std::filesystem::path workDir, const Clock& clock);

    std::vector<std::string> List() const { return MaintenanceTables(); }
    // The table's path as the window shows it ("…/APPD.sqlite: INFO").
    std::string PathOf(const std::string& table) const;
    // The table's properties as the window shows them ("К-во полей:" …, each with its value),
    // in the store's terms where it has no equivalent of the old one (blocks are pages).
    std::vector<std::pair<std::string, std::string>> Properties(const std::string& table) const;
    // "Верификация таблицы": the "Сообщение:" line.
    VerifyResult Verify(const std::string& table);
    // "Восстановление таблицы": verified, then rebuilt with the backup and PROBLEM.
    RebuildResult Rebuild(const std::string& table);
    // "Восстановление всех таблиц": every table of both databases, logged to wrrepair.log.
    // What the pass tells the operator (a log it cannot write) is kept in Told(), for the
    // window thread to show: the pass itself runs on a thread of its own.
    RepairPassResult RepairAll();
    const std::vector<PromptRequest>& Told() const { return told_.asked; }
    std::filesystem::path LogFile() const { return workDir_ / std::string(kRepairLogName); }

  private:
    std::filesystem::path workDir_;
    struct Kept final : OperatorPrompt {
        PromptAnswer Ask(const PromptRequest& request) override {
            asked.push_back(request);
            return PromptAnswer::Ok;
        }
        std::vector<PromptRequest> asked;
    };
    const Clock& clock_;
    Kept told_;
};

}  // namespace miradel
