#pragma once

#include <string>

#include "platform/fw/controls/BevelButton.h"
#include "platform/fw/gui/Picture.h"
#include "platform/fw/values/Color.h"
#include "platform/fw/values/Event.h"
#include "platform/fw/values/Ref.h"

// A colour well: a bevel button whose face shows a swatch of the colour it holds (framed in
// two darker shades, 6 pixels inside each edge). A click opens the colour picker on that
// colour; confirming another colour takes it and raises ColorChanged. The colour also reads
// and writes as "&hRRGGBB".
class SelectColorBevel : public fw::BevelButton {
public:
    SelectColorBevel();

    virtual fw::Color GetColor();
    // Stores the colour and redraws the swatch; never raises ColorChanged.
    virtual void SetColor(fw::Color c);
    // Reads red, green and blue from bytes 3-4, 5-6 and 7-8 as hexadecimal pairs (a pair cut
    // short by the end reads its one digit, a missing one 0; reading a pair stops at a
    // character that is no hexadecimal digit).
    virtual void SetColorFromString(const std::string& text);
    virtual std::string GetColorAsString();
    virtual std::string GetHTMLColor();

    // The swatch as drawn last (nil before the first redraw, or on a button too small for one).
    fw::Ref<fw::Picture> Swatch() const { return Scrap; }

    fw::Event<void()> Action;
    fw::Event<void()> Open;
    fw::Event<void()> ColorChanged;

protected:
    virtual void Event_Open();
    virtual void Event_Action();
    // A fresh copy of the picture for the button's face, made in memory.
    virtual fw::Ref<fw::Picture> SaveTempPicture(const fw::Ref<fw::Picture>& picture);
    virtual void DisplayColorRect();
    virtual void DarkenColorByPercent(double factor, fw::Color& c);
    // Makes Scrap 12 pixels smaller than the button each way when it is not, then clears it.
    virtual void CheckScrap();

    fw::Color ButtonColor;
    fw::Ref<fw::Picture> Scrap;
};
