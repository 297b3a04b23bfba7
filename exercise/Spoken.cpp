#include "exercise/Spoken.h"

#include "base/Canvas.h"
#include "log/Ansi.h"

#include <QAccessible>
#include <QAccessibleWidget>
#include <QRegularExpression>

namespace qd {

QString NoDrawingText() { return QStringLiteral("Keine Zeichnung"); }

QString AngleText(const std::string& letterKey)
{
    const QString letter = SymbolText(FromAnsi(letterKey)).trimmed();
    return letter.isEmpty() ? QStringLiteral("Winkel") : QStringLiteral("Winkel ") + letter;
}

QString EstimateText(const std::string& letterKey, int estimate)
{
    return AngleText(letterKey) + QString::fromUtf8(" mit deiner Schätzung %1°").arg(estimate);
}

QString SetSquareText() { return QStringLiteral("Geodreieck mit rotem Winkel"); }

QString ScoreText(int rightCount, int wrongCount)
{
    return QString::fromUtf8("Richtige Lösungen: %1, Falsche Lösungen: %2").arg(rightCount).arg(wrongCount);
}

QString SpeakableText(const QString& shown)
{
    QString heard;
    heard.reserve(shown.size());
    for (qsizetype i = 0; i < shown.size(); ++i) {
        // "&" marks the next letter as the access key; "&&" stands for one "&".
        if (shown[i] == '&' && i + 1 < shown.size())
            ++i;
        else if (shown[i] == '&')
            continue;
        heard += shown[i];
    }
    return heard.simplified();
}

namespace {

// The note's face to assistive technology: a notification named by what it said last.
class SpokenNoteAccessible : public QAccessibleWidget {
public:
    explicit SpokenNoteAccessible(SpokenNote* note) : QAccessibleWidget(note, QAccessible::Notification) {}
    QString text(QAccessible::Text t) const override
    {
        if (t == QAccessible::Name)
            return static_cast<SpokenNote*>(widget())->Said();
        return QAccessibleWidget::text(t);
    }
};

QAccessibleInterface* SpokenNoteFactory(const QString& className, QObject* object)
{
    if (className == QLatin1String(SpokenNote::staticMetaObject.className()))
        if (auto* note = qobject_cast<SpokenNote*>(object))
            return new SpokenNoteAccessible(note);
    return nullptr;
}

QAccessible::UpdateHandler handlerBefore = nullptr;

void PassOnIfHeard(QAccessibleEvent* event)
{
    if (!PassedToScreenReader(*event))
        return;
    if (handlerBefore) {
        handlerBefore(event);
        return;
    }
    // Handed on by the toolkit's own way, with this filter out of it for the moment.
    QAccessible::installUpdateHandler(nullptr);
    QAccessible::updateAccessibility(event);
    QAccessible::installUpdateHandler(&PassOnIfHeard);
}

} // namespace

SpokenNote::SpokenNote(QWidget* parent) : QWidget(parent)
{
    setObjectName("Ansage");
    QAccessible::installFactory(&SpokenNoteFactory);
    setFocusPolicy(Qt::NoFocus);
    setAttribute(Qt::WA_TransparentForMouseEvents);
    resize(0, 0);
    hide();
}

void SpokenNote::Say(const QString& text)
{
    said = SpeakableText(text);
    if (said.isEmpty())
        return;
    // A notification that turns up is read out: first its new name, then its appearing.
    QAccessibleEvent named(this, QAccessible::NameChanged);
    QAccessible::updateAccessibility(&named);
    QAccessibleEvent appeared(this, QAccessible::ObjectShow);
    QAccessible::updateAccessibility(&appeared);
    emit spoken(said);
}

bool PassedToScreenReader(const QAccessibleEvent& event)
{
    const auto* widget = qobject_cast<const QWidget*>(event.object());
    if (!widget || widget->isVisible() || qobject_cast<const SpokenNote*>(widget))
        return true;
    switch (event.type()) {
    case QAccessible::NameChanged:
    case QAccessible::DescriptionChanged:
    case QAccessible::ValueChanged:
    case QAccessible::Alert:
    case QAccessible::TextInserted:
    case QAccessible::TextRemoved:
    case QAccessible::TextUpdated:
    case QAccessible::TextCaretMoved:
    case QAccessible::TextSelectionChanged:
    case QAccessible::TextAttributeChanged:
    case QAccessible::TextColumnChanged:
    case QAccessible::Selection:
    case QAccessible::SelectionAdd:
    case QAccessible::SelectionRemove:
    case QAccessible::SelectionWithin:
        return false;
    default:
        return true;   // appearing, vanishing, being destroyed: the screen reader's picture stays right
    }
}

void KeepHiddenControlsQuiet()
{
    static const bool installed = [] {
        handlerBefore = QAccessible::installUpdateHandler(&PassOnIfHeard);
        return true;
    }();
    (void)installed;
}

} // namespace qd
