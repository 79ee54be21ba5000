#pragma once
// Data exchange between a dialog's members and its controls, by a table of
// {control id, field} that the dialog fills in DoDataExchange. One table
// serves both directions. Pure: the controls are reached through ControlTexts,
// which the dialog implements over its window and the tests over a map.

#include <cstdint>
#include <string>

class ControlTexts {
public:
    virtual ~ControlTexts() = default;
    virtual std::string Text(int controlId) const = 0;
    virtual void SetText(int controlId, const std::string& text) = 0;
    // The control's window handle as an integer; 0 when there is none.
    virtual std::uintptr_t Handle(int controlId) const = 0;
};

enum class ExchangeDirection { ToControls, FromControls };

class DataExchange {
public:
    DataExchange(ControlTexts& controls, ExchangeDirection direction)
        : controls(controls), direction(direction) {}

    ExchangeDirection Direction() const { return direction; }

    // A text control bound to a string member. To the controls, the text is
    // set only when it differs, so an unchanged static is not repainted.
    void Text(int controlId, std::string& field) {
        if (direction == ExchangeDirection::FromControls) {
            field = controls.Text(controlId);
        } else if (controls.Text(controlId) != field) {
            controls.SetText(controlId, field);
        }
    }

    // A control bound as a control: the member gets its window handle, in
    // either direction. False when the dialog has no such control.
    bool Control(int controlId, std::uintptr_t& handle) {
        handle = controls.Handle(controlId);
        return handle != 0;
    }

private:
    ControlTexts& controls;
    ExchangeDirection direction;
};
