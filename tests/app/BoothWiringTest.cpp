// What the booths report for the desk reaches the engineer's notes, one note per report, until
// the services that act on the reports are in the office.

#include "app/wiring/BoothWiring.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace miradel {
namespace {

TEST(NotedOutbound, EachBoothReportBecomesOneNote) {
    std::vector<std::string> notes;
    NotedOutbound outbound([&](const std::string& note) { notes.push_back(note); });
    BoothOutbound& reports = outbound;
    reports.Report(IncomingFaxEnded{3, 14, 95});
    reports.Report(OrderTalkEnded{5, 16, 120});
    reports.Report(DialAroundNotice{8, "F:"});
    EXPECT_EQ(notes, (std::vector<std::string>{"Кабина 14: входящий факс окончен, 95 с",
                                               "Завершен заказной переговор в кабине - 16",
                                               "Обзвон: F:"}));
    NotedOutbound unheard(nullptr);  // an office without notes drops them
    unheard.Report(OrderTalkEnded{5, 16, 120});
}

}  // namespace
}  // namespace miradel
