#pragma once

// One link button of a browser window's shelf: an icon button pointing at a folder or file
// through an alias record, captioned with the target's name and carrying its path as help.
// A link whose target is gone keeps its caption, so the user still sees what it was; a
// caption too long for the button ends in "...".

#include <string>

#include "controls/CIconButton.h"

class NavLink : public CIconButton {
public:
    // Shows the link's current target: its name and path when it exists; visible in any case.
    virtual void Setup();
    // The same with the target's name and path read already (on a worker): reads nothing.
    void Setup(const std::string& name, const std::string& path);

    void Render() override;
};
