#pragma once
#include "core/MoneyEvent.h"

#include <QDialog>
#include <QList>

class QLineEdit;
class QProgressBar;
class QPushButton;

// "바코드 출력": product labels for the lines of a stock entry, after a
// number of blank positions on a partly used sheet.
class TFrmBarPrint : public QDialog
{
    Q_OBJECT
public:
    explicit TFrmBarPrint(const QList<SaleLine> &lines, QWidget *parent = nullptr);

    QLineEdit *edBlank = nullptr;     // "라벨 공란수"
    QProgressBar *pbLines = nullptr;  // lines done
    QProgressBar *pbLabels = nullptr; // labels of the current line done
    QPushButton *btnPrint = nullptr;  // "출력"
    QPushButton *btnCancel = nullptr; // "취소"

public slots:
    void btnPrintClick();

private:
    QList<SaleLine> m_lines;
};
