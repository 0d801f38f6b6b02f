#pragma once
#include "Statement.h"

#include <QDialog>

class QLabel;
class QPushButton;

// The customer statement "고객정보" page by page, printed or saved as a PDF.
class TFrmPrnCustSales : public QDialog
{
    Q_OBJECT
public:
    explicit TFrmPrnCustSales(Statement statement, QWidget *parent = nullptr);

    const Statement &statement() const { return m_statement; }
    int page() const { return m_page; } // 1-based
    QPushButton *button(const QString &caption) const;

private:
    void showPage();

    Statement m_statement;
    int m_page = 1;
    QLabel *m_pageLabel = nullptr, *m_sheet = nullptr;
    QList<QPushButton *> m_buttons;
};
