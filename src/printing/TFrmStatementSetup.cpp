#include "TFrmStatementSetup.h"

#include <QComboBox>
#include <QDialogButtonBox>
#include <QDoubleSpinBox>
#include <QFormLayout>
#include <QLineEdit>
#include <QVBoxLayout>

TFrmStatementSetup::TFrmStatementSetup(Statement::Setup &setup, QWidget *parent)
    : QDialog(parent), m_setup(setup)
{
    setWindowTitle(QStringLiteral("인쇄 설정"));
    auto *form = new QFormLayout;
    auto spin = [this](double lo, double hi, double v) {
        auto *b = new QDoubleSpinBox(this);
        b->setRange(lo, hi);
        b->setDecimals(1);
        b->setSingleStep(0.5);
        b->setValue(v);
        return b;
    };
    const double values[4] = {setup.marginTop, setup.marginBottom, setup.marginLeft, setup.marginRight};
    const char *captions[4] = {"위 여백 (mm)", "아래 여백 (mm)", "왼쪽 여백 (mm)", "오른쪽 여백 (mm)"};
    m_orientation = new QComboBox(this);
    m_orientation->addItems({QStringLiteral("세로"), QStringLiteral("가로")});
    m_orientation->setCurrentIndex(setup.landscape ? 1 : 0);
    form->addRow(QStringLiteral("방향"), m_orientation);
    for (int i = 0; i < 4; ++i) {
        m_margins[i] = spin(0, 50, values[i]);
        form->addRow(QString::fromUtf8(captions[i]), m_margins[i]);
    }
    m_text = spin(2, 6, setup.textSize);
    m_titleSize = spin(3, 10, setup.titleSize);
    m_title = new QLineEdit(setup.title.trimmed(), this);
    m_title->setMinimumWidth(260); // the whole default title in view
    form->addRow(QStringLiteral("글자 크기 (mm)"), m_text);
    form->addRow(QStringLiteral("제목 글자 크기 (mm)"), m_titleSize);
    form->addRow(QStringLiteral("제목"), m_title);
    auto *box = new QDialogButtonBox(this);
    box->addButton(QStringLiteral("확인"), QDialogButtonBox::AcceptRole);
    box->addButton(QStringLiteral("취소"), QDialogButtonBox::RejectRole);
    connect(box, &QDialogButtonBox::accepted, this, &QDialog::accept);
    connect(box, &QDialogButtonBox::rejected, this, &QDialog::reject);
    auto *v = new QVBoxLayout(this);
    v->addLayout(form);
    v->addWidget(box);
}

void TFrmStatementSetup::accept()
{
    m_setup.marginTop = m_margins[0]->value();
    m_setup.marginBottom = m_margins[1]->value();
    m_setup.marginLeft = m_margins[2]->value();
    m_setup.marginRight = m_margins[3]->value();
    m_setup.landscape = m_orientation->currentIndex() == 1;
    m_setup.textSize = m_text->value();
    m_setup.titleSize = m_titleSize->value();
    // The date and time follow the title after a blank.
    m_setup.title = m_title->text().trimmed().isEmpty() ? Statement::Setup().title : m_title->text().trimmed() + QLatin1Char(' ');
    m_setup.save();
    QDialog::accept();
}
