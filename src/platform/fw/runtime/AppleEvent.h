#pragma once

#include <cstdint>
#include <map>
#include <string>

namespace fw {

// An Apple event as received by the application: its four-character class and ID and
// its parameters as text (keyword -> value). Replies are text too.
class AppleEvent {
public:
    AppleEvent() = default;
    AppleEvent(std::string eventClass, std::string eventID)
        : EventClass(std::move(eventClass)), EventID(std::move(eventID))
    {}

    std::string EventClass;
    std::string EventID;
    std::map<std::string, std::string> Params;
    std::string ReplyString;
    int32_t ReplyInteger = 0;

    std::string StringParam(const std::string& keyword) const
    {
        auto it = Params.find(keyword);
        return it == Params.end() ? std::string() : it->second;
    }
};

}   // namespace fw
