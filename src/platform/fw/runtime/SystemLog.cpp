#include "platform/fw/runtime/SystemLog.h"

#include <QtGlobal>

namespace fw {

void SystemLog(int32_t level, const std::string& text)
{
    // The text is an argument, never the format: a "%" in a file name stays text.
    const char* t = text.c_str();
    if (level >= LogLevel::Emergency && level <= LogLevel::Error) qCritical("%s", t);
    else if (level == LogLevel::Warning) qWarning("%s", t);
    else if (level == LogLevel::Debug) qDebug("%s", t);
    else qInfo("%s", t);
}

}   // namespace fw
