#include "web_accessibility.h"

#include "announcer.h"
#include "answer_entry.h"
#include "text_named_label.h"
#include "tform1.h"
#include "time_left_label.h"

#include <QAccessible>
#include <QAccessibleWidget>
#include <QApplication>
#include <QEvent>
#include <QGroupBox>
#include <QHash>
#include <QLabel>
#include <QMessageBox>
#include <QPointer>
#include <QTimer>

#include <emscripten.h>
#include <emscripten/bind.h>

#include <algorithm>
#include <string>

// Qt's elements live in the shadow root of its screen's element, each with an id that Qt makes
// of the object names of the widget and its parents (QAccessibleBridgeUtils::accessibleId).
// clang-format off
EM_JS(void, SwitchOnQtLayer, (), {
    const host = document.getElementById("qt-shadow-container");
    const root = host && host.shadowRoot;
    if (!root) {
        return;
    }
    // Qt offers itself through a hidden button, named in English, that a screen reader meets
    // first; a key pressed on it would reach the window too. Pressed here, it is gone.
    const button = root.querySelector(".qt-window-a11y-container > button");
    if (button) {
        button.click();
    }
    // An element hidden from screen readers while it has the page's focus (the window hides
    // «Начать» before it moves the focus on) would take the reader's focus with it, which then
    // lands on the next one silently: it is hidden a second after, once the focus has moved on.
    // Hidden sooner, while Chromium still works through the elements the window has just shown,
    // Chromium now and then told Orca the focus was back on it, and Orca turned to browse mode.
    Module.hideFromReaders = function(element, hidden) {
        element.readerHidden = hidden;
        clearTimeout(element.hiding);
        if (hidden && root.activeElement === element) {
            element.setAttribute("aria-hidden", "false");
            element.hiding = setTimeout(function() {
                element.setAttribute("aria-hidden", element.readerHidden ? "true" : "false");
            }, 1000);
            return;
        }
        element.setAttribute("aria-hidden", hidden ? "true" : "false");
    };
    // A screen reader that moves the page's focus moves the window's with it.
    root.addEventListener("focusin", function(event) {
        if (event.target.id) {
            Module.focusWidgetOfElement(event.target.id);
        }
    });
    // Qt's own hidden input is nothing to read. It takes the page's focus with each change of
    // the window's, for an on-screen keyboard; while the page's focus follows the window's, a
    // screen reader would meet it between two widgets and, late, read some other element
    // instead, so it is then left where it is.
    Array.prototype.forEach.call(document.body.querySelectorAll("input"), function(input) {
        if (!input.closest("#screen")) {
            input.setAttribute("aria-hidden", "true");
            input.focus = function() {
                if (!Module.pageFocusFollowsWindow()) {
                    HTMLElement.prototype.focus.apply(input, arguments);
                }
            };
        }
    });
});

// The element's state: hidden from screen readers or not; for a block of text, its text (as
// the window writes it, spaces kept) and whether it takes the focus.
EM_JS(void, MendText, (const char* id, bool hidden, const char* text, bool focusable), {
    const root = document.getElementById("qt-shadow-container").shadowRoot;
    const element = root.getElementById(UTF8ToString(id));
    if (!element) {
        return;
    }
    Module.hideFromReaders(element, hidden);
    const value = UTF8ToString(text);
    if (element.textContent !== value) {
        // The text node changes in place: nothing is rebuilt as the time left counts down.
        if (element.childNodes.length === 1 && element.firstChild.nodeType === Node.TEXT_NODE) {
            element.firstChild.data = value;
        } else {
            element.textContent = value;
        }
    }
    element.style.whiteSpace = "pre";
    if (focusable) {
        element.tabIndex = -1;
    } else {
        element.removeAttribute("tabindex");
    }
});

EM_JS(bool, HasPageFocus, (const char* id), {
    const root = document.getElementById("qt-shadow-container").shadowRoot;
    return root.activeElement !== null && root.activeElement.id === UTF8ToString(id);
});

EM_JS(void, MendHidden, (const char* id, bool hidden), {
    const root = document.getElementById("qt-shadow-container").shadowRoot;
    const element = root.getElementById(UTF8ToString(id));
    if (element) {
        Module.hideFromReaders(element, hidden);
    }
});

// An entry: named by its problem, holding the entry's text and selection, closed once graded.
EM_JS(void, MendEntry, (const char* id, bool hidden, const char* name, const char* text,
                        bool closed, int selectionStart, int selectionEnd), {
    const root = document.getElementById("qt-shadow-container").shadowRoot;
    const element = root.getElementById(UTF8ToString(id));
    if (!element) {
        return;
    }
    Module.hideFromReaders(element, hidden);
    element.setAttribute("aria-label", UTF8ToString(name));
    const value = UTF8ToString(text);
    if (element.value !== value) {
        element.value = value;
    }
    element.disabled = closed;
    if (root.activeElement === element) {
        element.setSelectionRange(selectionStart, selectionEnd);
    }
});

// The mark's box: the elements of its window are a dialog named by its text.
EM_JS(void, MakeDialogOf, (const char* labelId), {
    const root = document.getElementById("qt-shadow-container").shadowRoot;
    const label = root.getElementById(UTF8ToString(labelId));
    const container = label && label.parentElement;
    if (container && container.getAttribute("role") !== "dialog") {
        container.setAttribute("role", "dialog");
        container.setAttribute("aria-modal", "true");
        container.setAttribute("aria-labelledby", label.id);
        // Its title bar's buttons are pictures without a name.
        const window = container.closest(".qt-window");
        const bar = window && window.querySelector(".title-bar");
        if (bar) {
            bar.setAttribute("aria-hidden", "true");
        }
    }
});

// Qt's layer adds a widget's element as it shows, after those of its children: the problems
// panel's title goes before its rows.
EM_JS(void, PutBefore, (const char* id, const char* laterId), {
    const root = document.getElementById("qt-shadow-container").shadowRoot;
    const element = root.getElementById(UTF8ToString(id));
    const later = root.getElementById(UTF8ToString(laterId));
    if (element && later && element.parentElement === later.parentElement &&
        element.compareDocumentPosition(later) & Node.DOCUMENT_POSITION_PRECEDING) {
        later.parentElement.insertBefore(element, later);
    }
});

EM_JS(void, FocusElement, (const char* id), {
    const root = document.getElementById("qt-shadow-container").shadowRoot;
    const element = root.getElementById(UTF8ToString(id));
    if (element && root.activeElement !== element) {
        element.focus({preventScroll: true});
    }
});

// The page's one live region (#announcement): read out politely once, then emptied, so that
// reading the page later does not meet it.
EM_JS(void, AnnounceInPage, (const char* text), {
    const region = document.getElementById("announcement");
    if (!region) {
        return;
    }
    clearTimeout(region.emptying);
    region.textContent = UTF8ToString(text);
    region.emptying = setTimeout(function() { region.textContent = ""; }, 10000);
});
// clang-format on

namespace {

// A label read as a block of text (Qt's layer makes a label's usual role a read-only text box).
class AccessibleLabel : public QAccessibleWidget {
public:
    explicit AccessibleLabel(QWidget* widget)
        : QAccessibleWidget(widget, QAccessible::Paragraph) {}

    QString text(QAccessible::Text kind) const override {
        if (kind == QAccessible::Name && widget()->accessibleName().isEmpty()) {
            return static_cast<QLabel*>(widget())->text();
        }
        return QAccessibleWidget::text(kind);
    }
};

QAccessibleInterface* LabelFactory(const QString& className, QObject* object) {
    if (className == QLatin1String("QLabel") && object != nullptr && object->isWidgetType()) {
        return new AccessibleLabel(static_cast<QWidget*>(object));
    }
    return nullptr;
}

bool switchedOn = false;
// Whether the pupil works the window from the keyboard: the page's focus then follows the
// window's. A click or a tap leaves the page's focus where Qt puts it (its own input, which
// opens the on-screen keyboard), as without a screen reader.
bool fromKeyboard = true;
// The widgets by their elements' ids, for the page's focus moving the window's.
QHash<QString, QPointer<QWidget>>& WidgetsByElement() {
    static QHash<QString, QPointer<QWidget>> widgets;
    return widgets;
}

// Qt's rule for an element's id.
QString ElementId(QAccessibleInterface* iface) {
    QString id = iface->text(QAccessible::Identifier);
    if (!id.isEmpty()) {
        return id;
    }
    for (QAccessibleInterface* at = iface; at != nullptr; at = at->parent()) {
        if (!id.isEmpty()) {
            id.prepend(QLatin1Char('.'));
        }
        if (const QObject* object = at->object()) {
            id.prepend(object->objectName().isEmpty()
                           ? QString::fromLatin1(object->metaObject()->className())
                           : object->objectName());
        }
    }
    return id;
}

// Every widget gets an object name of its own before Qt makes its element, so that no two
// elements share an id.
void GiveName(QObject* object) {
    static int named = 0;
    for (; object != nullptr; object = object->parent()) {
        if (object->isWidgetType() && object->objectName().isEmpty()) {
            object->setObjectName(QStringLiteral("widget%1").arg(++named));
        }
    }
}

// The plain labels of the problems panel spell out each row's problem, which the row's entry is
// named by: read there once.
bool SpellsProblem(const QWidget* widget) {
    return qobject_cast<const QLabel*>(widget) != nullptr &&
           qobject_cast<const TextNamedLabel*>(widget) == nullptr &&
           qobject_cast<const QGroupBox*>(widget->parentWidget()) != nullptr;
}

std::string Utf8(const QString& text) {
    return text.toStdString();
}

// Brings the widget's element to what a screen reader should find, after Qt's layer has
// handled an event of the widget.
void Mend(QAccessibleInterface* iface, QAccessible::Event type) {
    auto* widget = qobject_cast<QWidget*>(iface->object());
    if (widget == nullptr) {
        return;
    }
    const QString id = ElementId(iface);
    const std::string element = Utf8(id);
    WidgetsByElement().insert(id, widget);
    const bool hidden = !widget->isVisible() || SpellsProblem(widget);

    if (auto* announcer = qobject_cast<Announcer*>(widget)) {
        // Read from the live region alone, as it shows.
        MendHidden(element.c_str(), true);
        if (type == QAccessible::ObjectShow) {
            AnnounceInPage(Utf8(announcer->accessibleName()).c_str());
        }
    } else if (qobject_cast<QMessageBox*>(widget) != nullptr) {
        // The box's own element would repeat its text: its window's elements are the dialog.
        MendHidden(element.c_str(), true);
    } else if (auto* entry = qobject_cast<AnswerEntry*>(widget)) {
        const int start =
            entry->hasSelectedText() ? entry->selectionStart() : entry->cursorPosition();
        const int end = entry->hasSelectedText() ? entry->selectionEnd() : entry->cursorPosition();
        MendEntry(element.c_str(), hidden, Utf8(entry->problemLabel()->text()).c_str(),
                  Utf8(entry->text()).c_str(), !entry->isEnabled(), start, end);
    } else if (qobject_cast<QLabel*>(widget) != nullptr) {
        MendText(element.c_str(), hidden, Utf8(iface->text(QAccessible::Name)).c_str(),
                 widget->focusPolicy() != Qt::NoFocus);
        if (qobject_cast<QMessageBox*>(widget->window()) != nullptr &&
            widget->objectName() == QLatin1String("qt_msgbox_label")) {
            MakeDialogOf(element.c_str());
        }
    } else {
        MendHidden(element.c_str(), hidden);
        const QObjectList& children = widget->children();
        const auto first = std::find_if(children.begin(), children.end(),
                                        [](const QObject* child) { return child->isWidgetType(); });
        if (qobject_cast<QGroupBox*>(widget) != nullptr && first != children.end()) {
            if (QAccessibleInterface* child = QAccessible::queryAccessibleInterface(*first)) {
                PutBefore(element.c_str(), Utf8(ElementId(child)).c_str());
            }
        }
    }
}

// Whether the page's focus follows the window's: with screen readers switched on, while the
// pupil uses the keys.
bool PageFocusFollowsWindow() {
    return switchedOn && fromKeyboard;
}

// The page's focus on the element of the window's focused widget, while it follows the window's.
void FollowFocus() {
    QWidget* widget = QApplication::focusWidget();
    if (!PageFocusFollowsWindow() || widget == nullptr) {
        return;
    }
    if (QAccessibleInterface* iface = QAccessible::queryAccessibleInterface(widget)) {
        FocusElement(Utf8(ElementId(iface)).c_str());
    }
}

void MendWidget(QWidget* widget) {
    if (QAccessibleInterface* iface = QAccessible::queryAccessibleInterface(widget)) {
        Mend(iface, QAccessible::InvalidEvent);
    }
}

// Qt's layer moves an element to the end of its window's as it hides: the element of the
// focused widget would lose the page's focus, and a screen reader's with it, before the focus
// moves on. That element is only hidden from screen readers, once the focus has moved on.
bool KeepsPageFocus(QAccessibleEvent* event) {
    if (!switchedOn || event->type() != QAccessible::ObjectHide) {
        return false;
    }
    QAccessibleInterface* iface = event->accessibleInterface();
    return iface != nullptr && HasPageFocus(Utf8(ElementId(iface)).c_str());
}

// Passes each event on to Qt's layer, then mends what it made.
void PassOn(QAccessibleEvent* event) {
    GiveName(event->object());
    if (!KeepsPageFocus(event)) {
        QAccessible::installUpdateHandler(nullptr);
        QAccessible::updateAccessibility(event);
        QAccessible::installUpdateHandler(PassOn);
    }
    if (!switchedOn) {
        return;
    }
    if (QAccessibleInterface* iface = event->accessibleInterface()) {
        Mend(iface, event->type());
    }
    FollowFocus();
    // A widget is shown before it is written (the time left gets its text just after), and a
    // window that shows takes the page's focus to its canvas after the events of its widgets:
    // both are mended again once the program is done.
    if (event->type() == QAccessible::Focus || event->type() == QAccessible::ObjectShow) {
        QTimer::singleShot(0, qApp, [widget = QPointer<QObject>(event->object())] {
            if (auto* shown = qobject_cast<QWidget*>(widget.data())) {
                MendWidget(shown);
            }
            FollowFocus();
        });
    }
}

// Notes whether the pupil last used the keyboard or a pointer.
class InputWatch : public QObject {
public:
    using QObject::QObject;

protected:
    bool eventFilter(QObject* watched, QEvent* event) override {
        switch (event->type()) {
        case QEvent::KeyPress:
            fromKeyboard = true;
            break;
        case QEvent::MouseButtonPress:
        case QEvent::TouchBegin:
            fromKeyboard = false;
            break;
        default:
            break;
        }
        return QObject::eventFilter(watched, event);
    }
};

void FocusWidgetOfElement(const std::string& id) {
    QWidget* widget = WidgetsByElement().value(QString::fromStdString(id));
    if (widget != nullptr && !widget->hasFocus() && widget->isVisible() && widget->isEnabled() &&
        widget->focusPolicy() != Qt::NoFocus) {
        widget->setFocus(Qt::OtherFocusReason);
    }
}

} // namespace

EMSCRIPTEN_BINDINGS(page_accessibility) {
    emscripten::function("focusWidgetOfElement", &FocusWidgetOfElement);
    emscripten::function("pageFocusFollowsWindow", &PageFocusFollowsWindow);
}

void PrepareScreenReaders() {
    QAccessible::installFactory(LabelFactory);
    QAccessible::installUpdateHandler(PassOn);
    qApp->installEventFilter(new InputWatch(qApp));
}

void TurnOnScreenReaders(TForm1& form) {
    const QWidgetList widgets = QApplication::allWidgets();
    for (QWidget* widget : widgets) {
        GiveName(widget);
    }
    // Qt names the application as the root of what its layer shows once its event loop runs;
    // the layer is switched on before that.
    QAccessible::setRootObject(qApp);
    SwitchOnQtLayer();
    switchedOn = true;
    for (QWidget* widget : widgets) {
        MendWidget(widget);
    }
    FollowFocus();
    // The time left changes every second without an event: its text is mended after the tick
    // that writes it.
    QObject::connect(form.TimeLeftTicker, &QTimer::timeout, &form, [&form] {
        if (form.LabelTimeLeft != nullptr) {
            MendWidget(form.LabelTimeLeft);
        }
    });
}
