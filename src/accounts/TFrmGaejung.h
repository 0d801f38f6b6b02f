#pragma once
#include "widgets/ListWindow.h"

// "계정": the account code register, in code order. A new code follows the
// greatest one the register or the cash book has ever used.
class TFrmGaejung : public ListWindow
{
    Q_OBJECT
public:
    explicit TFrmGaejung(QWidget *parent = nullptr);

protected:
    void onAdd() override;
    void onEdit() override;
    bool mayDelete() override; // a code in use: says how many entries carry it, asks

private:
    static Shape makeShape();
};
