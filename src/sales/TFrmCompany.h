#pragma once
#include "widgets/ListWindow.h"

// "입고처 등록": the supplier register. No grid keys; codes "0001" onwards.
class TFrmCompany : public ListWindow
{
    Q_OBJECT
public:
    explicit TFrmCompany(QWidget *parent = nullptr);

protected:
    void onAdd() override;
    void onEdit() override;

private:
    static Shape makeShape();
};
