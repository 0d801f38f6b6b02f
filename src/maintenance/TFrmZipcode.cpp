#include "TFrmZipcode.h"
#include "RoadZipImport.h"

#include "data/DbError.h"
#include "data/ZipcodeQueries.h"
#include "widgets/DataGrid.h"
#include "widgets/FilePrompt.h"
#include "widgets/Prompt.h"

#include <QAction>
#include <QDir>
#include <QFileDialog>
#include <QFormLayout>
#include <QGuiApplication>
#include <QLabel>
#include <QLocale>
#include <QToolBar>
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
    // The list above is the old 6-digit register, kept for reading; the
    // road-name register (5 digits) comes from the post office's files.
    QAction *close = commandAction(CmdClose);
    auto *import = new QAction(QStringLiteral("도로명 우편번호 가져오기"), this);
    toolBar()->insertAction(close, import);
    toolBar()->insertSeparator(close);
    if (QWidget *w = toolBar()->widgetForAction(import))
        w->setObjectName(QStringLiteral("btnImportRoad"));
    connect(import, &QAction::triggered, this, &TFrmZipcode::chooseRoadFiles);
    m_roadLabel = new QLabel(this);
    m_roadLabel->setObjectName(QStringLiteral("lblRoad"));
    m_roadLabel->setWordWrap(true);
    if (auto *lay = qobject_cast<QVBoxLayout *>(layout()))
        lay->insertWidget(1, m_roadLabel);
    showRoadCount();
}

void TFrmZipcode::showRoadCount()
{
    qint64 n = 0;
    try {
        n = ZipcodeQueries(Dm->db()).roadCount();
    } catch (const DbError &) {
        // The count is a help only.
    }
    m_roadLabel->setText(
        n > 0 ? QStringLiteral("도로명 우편번호(5자리) %1건이 있습니다. 고객 주소는 도로명으로 찾습니다. 아래 목록은 옛 우편번호(6자리)입니다.")
                    .arg(QLocale(QLocale::Korean).toString(n))
              : QStringLiteral("도로명 우편번호(5자리)가 아직 없습니다. 우체국 홈페이지에서 받은 시도별 도로명주소 우편번호 파일을 "
                               "[도로명 우편번호 가져오기]로 넣으세요. 아래 목록은 옛 우편번호(6자리)입니다."));
}

void TFrmZipcode::chooseRoadFiles()
{
    FileQuestion q;
    q.title = QStringLiteral("도로명 우편번호 파일");
    q.filter = QStringLiteral("도로명주소 우편번호 파일 (*.txt *.TXT)");
    q.mode = FileQuestion::OpenMany;
    const QStringList files = AskForFiles(this, q);
    if (files.isEmpty())
        return;
    importRoadFiles(files);
}

void TFrmZipcode::importRoadFiles(const QStringList &files)
{
    QStringList done, refused;
    const QLocale ko(QLocale::Korean);
    {
        QGuiApplication::setOverrideCursor(Qt::WaitCursor);
        for (const QString &f : files) {
            const RoadZipImport::Result r = RoadZipImport::importFile(Dm->db(), f);
            if (r.ok)
                done << QStringLiteral("%1: %2건").arg(r.sidos.join(QStringLiteral(", ")), ko.toString(r.rows));
            else
                refused << r.message;
        }
        QGuiApplication::restoreOverrideCursor();
    }
    showRoadCount();
    if (!done.isEmpty())
        Prompt::info(this, QStringLiteral("도로명 우편번호를 가져왔습니다.\r\r") + done.join(QLatin1Char('\r')));
    if (!refused.isEmpty())
        Prompt::error(this, QStringLiteral("다음 파일은 가져오지 않았습니다.\r\r") + refused.join(QStringLiteral("\r\r")));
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
