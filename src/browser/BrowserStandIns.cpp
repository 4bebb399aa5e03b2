#include "browser/BrowserStandIns.h"

#include "platform/fw/runtime/Application.h"

namespace BrowserStandIns {
namespace {
std::vector<std::string>& Record()
{
    static std::vector<std::string> record;
    return record;
}
}  // namespace

void Note(const std::string& handler, bool userCommand)
{
    // Only the recent past matters; paints and mouse moves would grow it without end.
    std::vector<std::string>& record = Record();
    if (record.size() >= 512) record.erase(record.begin(), record.begin() + 256);
    record.emplace_back(handler);
    if (userCommand) fw::Beep();
}

const std::vector<std::string>& Noted() { return Record(); }

void ResetForTesting() { Record().clear(); }

}  // namespace BrowserStandIns
