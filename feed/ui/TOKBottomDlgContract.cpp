/*
 * Modal dialog that shows a fixed agreement text, read-only and in the edition's script, with an
 * agree button wired to accept and a disagree button wired to reject. setCancelVisible hides the
 * disagree button for read-only viewing, and agreementText returns the text shown.
 */
#include "feed/ui/TOKBottomDlgContract.h"

#include "foundation/Edition.h"
#include "platform/Fonts.h"

#include <QDialogButtonBox>
#include <QPushButton>
#include <QTextEdit>
#include <QVBoxLayout>

namespace vxap {

namespace {
const char* const kAgreementTraditional
    = "本軟體提供之行情、指標、決策訊號及各項資訊僅供參考，不構成任何投資建議。\n\n"
      "使用者應自行判斷並承擔投資風險；因使用本軟體或資訊延遲、錯誤、中斷所生之損失，服務提供者不負任何責任。\n\n"
      "本軟體及其資料之著作權屬服務提供者所有，未經同意不得轉載、散布或作商業用途。\n\n"
      "帳號僅限本人使用，不得轉借他人。選擇「同意」即表示您已閱讀並接受上述條款。";
const char* const kAgreementSimplified
    = "本软件提供之行情、指标、决策讯号及各项资讯仅供参考，不构成任何投资建议。\n\n"
      "使用者应自行判断并承担投资风险；因使用本软件或资讯延迟、错误、中断所生之损失，服务提供者不负任何责任。\n\n"
      "本软件及其资料之著作权属服务提供者所有，未经同意不得转载、散布或作商业用途。\n\n"
      "账号仅限本人使用，不得转借他人。选择「同意」即表示您已阅读并接受上述条款。";
} // namespace

TOKBottomDlgContract::TOKBottomDlgContract(QWidget* parent)
    : QDialog(parent)
{
    setObjectName(QStringLiteral("OKBottomDlgContract"));
    // The edition is read once, here; the title, agreement and disagree label all follow it.
    const bool simplified = editions().simplifiedEdition;
    setWindowTitle(QString::fromUtf8(simplified ? "使用同意书" : "使用同意書"));
    setFont(mainFont());
    setModal(true);

    m_text = new QTextEdit(this);
    m_text->setReadOnly(true);
    m_text->setPlainText(QString::fromUtf8(simplified ? kAgreementSimplified : kAgreementTraditional));

    auto* buttons = new QDialogButtonBox(this);
    // The buttons act only through their roles: the button box's accepted and rejected signals,
    // connected below, end the dialog.
    m_ok = buttons->addButton(QString::fromUtf8("同意"), QDialogButtonBox::AcceptRole);
    m_ok->setObjectName(QStringLiteral("OKBtn"));
    m_cancel = buttons->addButton(
        QString::fromUtf8(simplified ? "不同意(结束使用)" : "不同意(結束使用)"), QDialogButtonBox::RejectRole);
    m_cancel->setObjectName(QStringLiteral("CancelBtn"));
    connect(buttons, &QDialogButtonBox::accepted, this, &QDialog::accept);
    connect(buttons, &QDialogButtonBox::rejected, this, &QDialog::reject);

    auto* layout = new QVBoxLayout(this);
    layout->addWidget(m_text);
    layout->addWidget(buttons);
    resize(520, 380);
}

// Hiding the button removes only the button; Escape or closing the window still rejects the
// dialog.
void TOKBottomDlgContract::setCancelVisible(bool visible)
{
    m_cancel->setVisible(visible);
}
QString TOKBottomDlgContract::agreementText() const
{
    return m_text->toPlainText();
}

} // namespace vxap
