/*
 * Answers a selector from the override table first and from three fixed values otherwise.
 * SystemGestalt only wraps Gestalt with a string selector and a plain yes or no. SystemName stands
 * apart: it asks Qt about the machine that is really running.
 */
#include "platform/carbon/Gestalt.h"

#include <map>

#include <QString>
#include <QSysInfo>

namespace carbon {

namespace {
// This platform's answers: always the Aqua interface on a 10.4.9-level system.
std::optional<int32_t> SystemAnswer(OSType selector)
{
    if (selector == FourCharCode("menu")) return gestaltMenuMgrPresentMask | gestaltMenuMgrAquaLayoutMask;
    if (selector == FourCharCode("sysv")) return gestaltStandInSystemVersion;
    if (selector == FourCharCode("wind")) return gestaltWindowMgrPresentMask;
    return std::nullopt;
}

std::map<OSType, std::optional<int32_t>>& Overrides()
{
    static std::map<OSType, std::optional<int32_t>> table;
    return table;
}
}   // namespace

OSErr Gestalt(OSType selector, int32_t* response)
{
    if (!response) return kParamErr;
    std::optional<int32_t> answer;
    auto it = Overrides().find(selector);
    // A found entry wins even when it holds nullopt, so an override can also hide a fixed answer:
    // with "menu" set to nullopt, Gestalt returns gestaltUndefSelectorErr and leaves the response
    // as it was.
    answer = it != Overrides().end() ? it->second : SystemAnswer(selector);
    if (!answer) return gestaltUndefSelectorErr;
    *response = *answer;
    return kNoErr;
}

bool SystemGestalt(const std::string& selector, int32_t& response)
{
    int32_t r = 0;
    if (Gestalt(FourCharCode(selector), &r) != kNoErr) return false;
    response = r;
    return true;
}

std::string SystemName()
{
    const QString name = QSysInfo::prettyProductName();
    const QString kernel = QSysInfo::kernelVersion();
    if (kernel.isEmpty()) return name.toStdString();
    return (name + QStringLiteral(", kernel ") + kernel).toStdString();
}

void SetGestaltAnswerForTesting(const std::string& selector, std::optional<int32_t> response)
{
    Overrides()[FourCharCode(selector)] = response;
}

void ResetGestaltForTesting() { Overrides().clear(); }

}   // namespace carbon
