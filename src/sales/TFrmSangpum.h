#pragma once
#include "widgets/ListWindow.h"

class QMenu;

// "상품 등록": the product catalogue list. Besides the list keys it keeps a
// scan buffer: characters typed into the grid (a barcode scanner types its
// digits, then Enter) show as the caption, and Enter looks them up as a
// barcode; an unknown one opens product registration with it.
class TFrmSangpum : public ListWindow
{
    Q_OBJECT
public:
    explicit TFrmSangpum(QWidget *parent = nullptr);

    QString scanBuffer() const { return m_scanBuffer; }
    QMenu *sortMenu() const { return m_sortMenu; }

    // The popup menu's orders: by SangCode, BarCode, SangName.
    void sortByCode();
    void sortByBarcode();
    void sortByName();

    void scanLookup(); // Enter with a non-empty buffer

protected:
    void onAdd() override;
    void onEdit() override;
    void onSearch() override;
    bool gridKey(QKeyEvent *event) override;
    void showEvent(QShowEvent *event) override;

private:
    static Shape makeShape();

    QString m_scanBuffer;
    QMenu *m_sortMenu = nullptr;
};
