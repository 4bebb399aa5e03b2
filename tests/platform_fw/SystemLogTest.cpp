/*
 * Checks which Qt message type each log level becomes and that the text arrives unaltered. The
 * fixture installs its own Qt message handler around each test, so what SystemLog sends lands in
 * the fixture's lines, where the test reads it back.
 */
#include <gtest/gtest.h>

#include <QString>
#include <QtGlobal>

#include <string>
#include <vector>

#include "platform/fw/runtime/SystemLog.h"

using namespace fw;

namespace {
struct Line {
    QtMsgType type;
    QString text;
};
// A Qt message handler is a plain function without a user-data argument, so it finds the running
// test's vector through this pointer.
std::vector<Line>* g_lines = nullptr;

void Capture(QtMsgType type, const QMessageLogContext&, const QString& text)
{
    if (g_lines) g_lines->push_back({type, text});
}

class SystemLogTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        g_lines = &lines;
        previous = qInstallMessageHandler(Capture);
    }
    void TearDown() override
    {
        qInstallMessageHandler(previous);
        g_lines = nullptr;
    }
    std::vector<Line> lines;
    QtMessageHandler previous = nullptr;
};
}   // namespace

TEST_F(SystemLogTest, LevelsMapToTheMessageTypes)
{
    struct Case {
        int32_t level;
        QtMsgType want;
    } cases[] = {
        {LogLevel::Emergency, QtCriticalMsg},
        {LogLevel::Alert, QtCriticalMsg},
        {LogLevel::Critical, QtCriticalMsg},
        {LogLevel::Error, QtCriticalMsg},
        {LogLevel::Warning, QtWarningMsg},
        {LogLevel::Notice, QtInfoMsg},
        {LogLevel::Information, QtInfoMsg},
        {LogLevel::Debug, QtDebugMsg},
        {0, QtInfoMsg},
        {999, QtInfoMsg},
        {1008, QtInfoMsg},
    };
    for (const auto& c : cases) {
        // The rows share one vector; without this the expected count of 1 would fail from the
        // second row on.
        lines.clear();
        SystemLog(c.level, "line " + std::to_string(c.level));
        ASSERT_EQ(lines.size(), 1u) << c.level;
        EXPECT_EQ(lines[0].type, c.want) << c.level;
        EXPECT_EQ(lines[0].text, QString::fromStdString("line " + std::to_string(c.level)));
    }
}

TEST_F(SystemLogTest, TheTextIsNeverAFormat)
{
    // Taken as a format, %% would shrink to a single % and the others would ask for arguments.
    SystemLog(LogLevel::Debug, "Unable to create picture object in %s %n %d%%");
    ASSERT_EQ(lines.size(), 1u);
    EXPECT_EQ(lines[0].text, QStringLiteral("Unable to create picture object in %s %n %d%%"));
}
