#pragma once
#include "widgets/ListWindow.h"

// "사은품 등록": the gift register. Grid keys Enter, Esc, Insert, Delete;
// codes "000001" onwards from the greatest code.
class TFrmSaunpum : public ListWindow
{
    Q_OBJECT
public:
    explicit TFrmSaunpum(QWidget *parent = nullptr);

protected:
    void onAdd() override;
    void onEdit() override;

private:
    static Shape makeShape();
};
