#pragma once
// Form15: the web access log. Lists the logins of HTTPLOG (time and the
// browser's address) as they were when the window opened; its caption is
// the web server's address. It opens in the middle of its screen's free
// area and no larger than it, wherever the pointer that opened it is.

#include "platform/forms/FlexGrid.h"
#include "platform/forms/Form.h"

class Form15 : public korva::Form
{
    Q_OBJECT
public:
    static constexpr int Number = 15;

    Form15();

    // Puts TimeStr and LoginIPStr into the header row.
    void SetGridHeaders();

    korva::FlexGrid *DBgrid1;

protected:
    void onLoad() override;
    void onActivate() override;
    void onResize() override;
    void onUnload(bool &cancel) override;

private:
    void readLog();
    void placeOnScreen();
};
