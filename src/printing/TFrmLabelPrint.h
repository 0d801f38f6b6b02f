#pragma once
#include <QDialog>

class QueryModel;
class QProgressBar;
class QPushButton;
class QSpinBox;
struct AddressLabel;

// "DM 라벨 출력": mailing labels for the customers of the mailing list,
// after a number of blank positions on a partly used sheet.
class TFrmLabelPrint : public QDialog
{
    Q_OBJECT
public:
    explicit TFrmLabelPrint(QueryModel &mailingList, QWidget *parent = nullptr);
    ~TFrmLabelPrint() override; // closes the mailing list

    // The label of one mailing-list row: the workplace address when mail
    // goes to "직장", the home address otherwise.
    static AddressLabel labelOf(const QueryModel &list, int row);

    QSpinBox *edBlank = nullptr;       // "라벨 공란수"
    QProgressBar *pbCustomers = nullptr;
    QProgressBar *pbBlanks = nullptr;
    QPushButton *btnPrint = nullptr;   // "출력"
    QPushButton *btnClose = nullptr;   // "닫기"

public slots:
    void btnPrintClick();

private:
    QueryModel &m_list;
};
