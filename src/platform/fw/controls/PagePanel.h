#pragma once

#include <cstdint>
#include <vector>

#include "platform/fw/values/Event.h"
#include "platform/fw/values/Property.h"
#include "platform/fw/gui/RectControl.h"

namespace fw {

// Pages of controls, one shown at a time (Value, from 0). Controls are put on a page by
// their PanelIndex when they are added with the panel as container.
class PagePanel : public RectControl {
public:
    PagePanel();

    Property<int32_t> PanelCount;
    Property<int32_t> Value;

    void Append();
    void Insert(int32_t page);
    void Remove(int32_t page);

    Event<void()> Change;

    QWidget* ContainerFor(int32_t panelIndex) override;

protected:
    void GeometryChanged() override;
    virtual void PagesChanged() {}
    std::vector<QWidget*> pages_;
    int32_t value_ = 0;

private:
    void ShowPage();
};

}   // namespace fw
