#pragma once

#include <cstdint>
#include <string>

#include "platform/fw/controls/PagePanel.h"
#include "platform/fw/values/Property.h"

class QTabBar;
class QFrame;

namespace fw {

// A page panel with a row of tabs; clicking a tab changes Value (and raises Change).
class TabPanel : public PagePanel {
public:
    TabPanel();

    std::string Caption(int32_t tab) const;
    void SetCaption(int32_t tab, const std::string& caption);
    void AppendTab(const std::string& caption);
    void RemoveTab(int32_t tab);

protected:
    void GeometryChanged() override;
    void PagesChanged() override;

private:
    QTabBar* tabs_ = nullptr;
    QFrame* frame_ = nullptr;
};

}   // namespace fw
