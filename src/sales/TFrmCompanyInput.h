#pragma once
#include "data/RowEditor.h"
#include "widgets/ListWindow.h"

#include <QHash>

class QLineEdit;
class QPlainTextEdit;
class QTabWidget;

// "거래처 [등록/수정]": a supplier on two pages, "기본정보" and "담당 정보",
// always opened on the first. The code is kept but shown nowhere; nothing
// is checked beyond the field sizes.
class TFrmCompanyInput : public EntryDialog
{
    Q_OBJECT
public:
    // num 0 adds a supplier with this code; otherwise edits row num (throws
    // DbError when it is gone).
    TFrmCompanyInput(qint64 num, const QString &newCode, QWidget *parent = nullptr);

    QTabWidget *pages() const { return m_pages; }
    QLineEdit *field(const QString &name) const { return m_edits.value(name); }

protected:
    bool save() override;
    void showEvent(QShowEvent *event) override;

private:
    RowEditor m_row;
    QTabWidget *m_pages = nullptr;
    QHash<QString, QLineEdit *> m_edits;
    QPlainTextEdit *m_memo = nullptr;
};
