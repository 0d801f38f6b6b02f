#include "TFrmZipcode.h"

#include "data/DbError.h"
#include "data/ZipcodeQueries.h"
#include "widgets/DataGrid.h"
#include "widgets/Prompt.h"

#include <QFormLayout>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>

ListWindow::Shape TFrmZipcode::makeShape()
{
    Shape s;
    s.table = QStringLiteral("Zipcode");
    s.caption = QStringLiteral("우편번호 ");
    s.columns = {{QStringLiteral("Zipcode"), QString(), QString(), 8}, {QStringLiteral("Sido"), QString(), QString(), 6},
                 {QStringLiteral("Gugun"), QString(), QString(), 14},  {QStringLiteral("Dong"), QString(), QString(), 16},
                 {QStringLiteral("Ri"), QString(), QString(), 12},     {QStringLiteral("iland"), QString(), QString(), 12},
                 {QStringLiteral("Bunji"), QString(), QString(), 14},  {QStringLiteral("abulk"), QString(), QString(), -1}};
    s.commands = CmdAdd | CmdEdit | CmdDelete | CmdSearch | CmdClose;
    s.keys = KeyInsert | KeyEnter | KeyDelete | KeySpace | KeyEsc;
    s.deleteQuestion = QStringLiteral("선택된 우편번호가 삭제됩니다.\r\r우편번호를 삭제할까요?");
    s.size = QSize(820, 520);
    return s;
}

TFrmZipcode::TFrmZipcode(QWidget *parent) : ListWindow(makeShape(), parent)
{
    setObjectName(QStringLiteral("FrmZipcode"));
}

void TFrmZipcode::onAdd()
{
    TFrmZipcodeInput dialog(0, this);
    runEntry(&dialog);
}

void TFrmZipcode::onEdit()
{
    try {
        TFrmZipcodeInput dialog(currentNum(), this);
        runEntry(&dialog);
    } catch (const DbError &e) {
        Prompt::error(this, e.message());
        reload();
    }
}

void TFrmZipcode::onSearch()
{
    const std::optional<QString> town =
        Prompt::input(this, QStringLiteral("우편번호 찾기"), QStringLiteral("읍면동을 입력하세요"));
    if (!town)
        return;
    try {
        const qint64 before = ZipcodeQueries(Dm->db()).rowsBeforeDong(town->trimmed());
        setOrder(QStringLiteral("Idong"));
        // Past the last town: the last row, as near as there is.
        grid()->setCurrentRow(int(before));
    } catch (const DbError &e) {
        Prompt::error(this, e.message());
    }
}

TFrmZipcodeInput::TFrmZipcodeInput(qint64 num, QWidget *parent) : EntryDialog(parent)
{
    setWindowTitle(QStringLiteral("우편번호 수정"));
    if (num != 0) {
        m_row = RowEditor::load(Dm->db(), QStringLiteral("Zipcode"), num);
        if (!m_row.isValid())
            throw DbError(QStringLiteral("우편번호를 찾을 수 없습니다. 이미 삭제되었을 수 있습니다."));
    } else {
        m_row = RowEditor::forInsert(QStringLiteral("Zipcode"), {});
    }
    const int cw = fontMetrics().averageCharWidth();
    auto *form = new QFormLayout;
    form->setLabelAlignment(Qt::AlignRight | Qt::AlignVCenter);
    const struct
    {
        const char *field;
        const char *caption;
        int width;
    } rows[] = {{"Sido", "시 도", 10},   {"Gugun", "시군구", 20}, {"Dong", "읍면동", 28}, {"Ri", "리", 32},
                {"Bunji", "번지", 24},   {"iland", "도서", 32},   {"abulk", "대량", 32},  {"Zipcode", "우편번호", 10}};
    QList<QWidget *> chain;
    for (const auto &r : rows) {
        const QString name = QString::fromLatin1(r.field);
        auto *e = new QLineEdit(m_row.text(name), this);
        e->setObjectName(QStringLiteral("edt") + name);
        e->setFixedWidth(cw * r.width + 12);
        form->addRow(QString::fromUtf8(r.caption), e);
        m_fields.append({name, e});
        chain << e;
    }
    auto *lay = new QVBoxLayout(this);
    lay->setContentsMargins(16, 16, 16, 12);
    lay->addLayout(form);
    lay->addWidget(buttonRow());
    okButton()->setText(QStringLiteral("적용"));
    addFieldChain(chain);
    chain.first()->setFocus();
}

QLineEdit *TFrmZipcodeInput::field(const QString &name) const
{
    for (const auto &f : m_fields)
        if (f.first == name)
            return f.second;
    return nullptr;
}

bool TFrmZipcodeInput::save()
{
    // A row the town search cannot find, or without its code, is no use.
    if (field(QStringLiteral("Zipcode"))->text().trimmed().isEmpty()) {
        Prompt::error(this, QStringLiteral("우편번호를 입력하세요."));
        field(QStringLiteral("Zipcode"))->setFocus();
        return false;
    }
    if (field(QStringLiteral("Dong"))->text().trimmed().isEmpty()) {
        Prompt::error(this, QStringLiteral("읍면동을 입력하세요."));
        field(QStringLiteral("Dong"))->setFocus();
        return false;
    }
    RowEditor row = m_row;
    for (const auto &f : m_fields)
        row.setValue(f.first, f.second->text().trimmed());
    try {
        row.post(Dm->db());
    } catch (const DbError &e) {
        Prompt::error(this, e.message());
        return false;
    }
    m_row = row;
    setSavedNum(m_row.key());
    return true;
}
