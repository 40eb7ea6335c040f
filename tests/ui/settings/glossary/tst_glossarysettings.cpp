#include "ConfirmationTesting.h"
#include "ModelTesting.h"
#include "PaneWorld.h"
#include "StandinEngine.h"
#include "StandinHub.h"
#include "TestEnvironment.h"
#include "WholeText.h"
#include "WidgetGrab.h"
#include "core/OutputLanguage.h"
#include "core/glossary/Glossaries.h"
#include "core/glossary/GlossaryDocument.h"
#include "ui/settings/SettingsView.h"
#include "ui/settings/glossary/GlossaryRow.h"
#include "ui/settings/glossary/GlossarySettings.h"

#include <QApplication>
#include <QClipboard>
#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTabWidget>
#include <QTextBlock>
#include <QTextDocument>
#include <QTextLayout>
#include <QToolButton>
#include <QVBoxLayout>
#include <QWheelEvent>

#include <memory>

using namespace ModelTesting;
using ConfirmationTesting::Answer;
using namespace Qt::StringLiterals;

namespace {
QJsonObject json(const QByteArray &text)
{
    return QJsonDocument::fromJson(text).object();
}

QString glossaryFile(const QString &code)
{
    return StandinEngine::folder() + QStringLiteral("/glossary/") + code + QStringLiteral(".json");
}

// A document the stand-in engine holds from the start.
void storeGlossary(const QString &code, const QJsonObject &document)
{
    QDir().mkpath(StandinEngine::folder() + QStringLiteral("/glossary"));
    QFile file(glossaryFile(code));
    if (!file.open(QIODevice::WriteOnly))
        qFatal("cannot seed the stand-in's glossary");
    file.write(QJsonDocument(document).toJson());
}

// The document the stand-in engine now holds for a language.
QJsonObject storedGlossary(const QString &code)
{
    QFile file(glossaryFile(code));
    return file.open(QIODevice::ReadOnly) ? QJsonDocument::fromJson(file.readAll()).object() : QJsonObject();
}

// The glossaries posted to the stand-in engine, as "<query> <compact body>", oldest first.
QStringList glossaryPosts()
{
    QStringList found;
    for (const QJsonObject &request : StandinEngine::requests()) {
        if (request.value("method").toString() == "POST" && request.value("path").toString() == "api/glossary")
            found.append(request.value("query").toString() + u' ' + request.value("body").toString());
    }
    return found;
}

int glossaryReads(const QString &code)
{
    int count = 0;
    for (const QJsonObject &request : StandinEngine::requests()) {
        if (request.value("method").toString() == "GET" && request.value("path").toString() == "api/glossary"
            && request.value("query").toString() == "lang=" + code)
            ++count;
    }
    return count;
}

QJsonObject postedBody(const QString &post)
{
    return QJsonDocument::fromJson(post.section(u' ', 1).toUtf8()).object();
}

// GETs a path of the stand-in engine and waits for the whole answer.
void fetch(const Engine &engine, const QString &path)
{
    QNetworkAccessManager network;
    QNetworkRequest request(QUrl(QStringLiteral("http://127.0.0.1:%1/%2").arg(engine.client().port()).arg(path)));
    request.setTransferTimeout(30000);
    std::unique_ptr<QNetworkReply> reply(network.get(request));
    QEventLoop loop;
    QObject::connect(reply.get(), &QNetworkReply::finished, &loop, &QEventLoop::quit);
    loop.exec();
}

// Where the pane is drawn: a window of its own, or its tab of the settings window at that
// window's fixed size.
enum class Host { Window, SettingsTab };

// The pane in a window, with what the tests look at.
class Pane {
public:
    explicit Pane(AppModel &model, Host host = Host::Window)
        : window(std::make_unique<QWidget>())
    {
        auto *stack = new QVBoxLayout(window.get());
        stack->setContentsMargins(0, 0, 0, 0);
        if (host == Host::Window) {
            pane = new GlossarySettings(&model, window.get());
            stack->addWidget(pane);
            window->resize(640, 560);
        } else {
            auto *view = new SettingsView(&model, window.get());
            stack->setSizeConstraint(QLayout::SetFixedSize);
            stack->addWidget(view);
            // Shown first: the view opens on the remembered tab.
            window->show();
            view->tabs()->setCurrentIndex(int(view->pages().indexOf(SettingsPage::glossary)));
            pane = qobject_cast<GlossarySettings *>(view->pane(SettingsPage::glossary));
        }
        window->show();
        window->activateWindow();
        // Shortcuts work in the active window only.
        if (!QTest::qWaitForWindowActive(window.get()))
            qWarning("the pane's window did not become active");
    }

    QComboBox *picker() const { return pane->findChild<QComboBox *>("language"); }
    QPlainTextEdit *names() const { return pane->findChild<QPlainTextEdit *>("names"); }
    QPushButton *save() const { return pane->findChild<QPushButton *>("save"); }
    QToolButton *add() const { return pane->findChild<QToolButton *>("addRow"); }
    QString status() const
    {
        const QLabel *label = pane->findChild<QLabel *>("status");
        return label->isHidden() ? QString() : label->text();
    }
    bool statusIsPlain() const { return pane->findChild<QLabel *>("status")->textFormat() == Qt::PlainText; }

    // Chooses a language in the picker as the operator does.
    void choose(const QString &code) const
    {
        const int index = picker()->findData(code);
        QVERIFY(index >= 0);
        picker()->setCurrentIndex(index);
        Q_EMIT picker()->activated(index);
    }

    // The rows on screen, in order, as [en, to] (rows being deleted left out).
    QList<QStringList> rows() const
    {
        QList<QStringList> shown;
        for (const GlossaryDocument::Pair &pair : pane->pairs()) {
            const GlossaryRow *row = rowWidget(pair.id);
            if (!row)
                return {{"missing row widget"}};
            shown.append({row->findChild<QLineEdit *>("en")->text(), row->findChild<QLineEdit *>("to")->text()});
        }
        return shown;
    }
    GlossaryRow *rowWidget(const QUuid &id) const
    {
        return pane->findChild<GlossaryRow *>(QStringLiteral("row:") + id.toString(QUuid::WithoutBraces));
    }
    QLineEdit *field(int row, const char *name) const
    {
        return rowWidget(pane->pairs().at(row).id)->findChild<QLineEdit *>(name);
    }

    // Types over a row's field as the operator does.
    void type(int row, const char *name, const QString &text) const
    {
        QLineEdit *edit = field(row, name);
        edit->selectAll();
        QTest::keyClicks(edit, text);
    }

    // Types at the end of the names, a line feed as the Return key.
    void typeNames(const QString &text) const
    {
        names()->moveCursor(QTextCursor::End);
        const QStringList lines = text.split(u'\n');
        for (qsizetype i = 0; i < lines.size(); ++i) {
            if (i > 0)
                QTest::keyClick(names(), Qt::Key_Return);
            QTest::keyClicks(names(), lines.at(i));
        }
    }

    void pressSaveKeys() const { QTest::keyClick(window.get(), Qt::Key_S, Qt::ControlModifier); }

    std::unique_ptr<QWidget> window;
    GlossarySettings *pane = nullptr;
};

// One notch of the mouse wheel over a control, downwards.
void wheelNotch(QWidget *control)
{
    const QPointF at = QRectF(control->rect()).center();
    QWheelEvent wheel(at, control->mapToGlobal(at), QPoint(), QPoint(0, -120), Qt::NoButton, Qt::NoModifier, Qt::NoScrollPhase,
                      false);
    QApplication::sendEvent(control, &wheel);
}
}

// The glossary tab against the stand-in engine: reading, editing and saving one language's
// glossary, the status line, and that no answer for one language ever lands in another.
class TestGlossarySettings : public QObject {
    Q_OBJECT

    StandinHub hub;
    std::unique_ptr<ModelRig> rig;

    void startEngine()
    {
        rig->engine().start({});
        WAIT_RUNNING(rig->engine());
    }

private Q_SLOTS:
    void initTestCase() { START_PANE_WORLD(hub, 0.1); }

    void init()
    {
        PaneWorld::fresh(hub);
        rig = std::make_unique<ModelRig>();
    }

    void cleanup() { rig.reset(); }

    void pickerOffersEnglishThenTheOtherLanguages()
    {
        Pane pane(rig->model());
        QStringList items;
        for (int i = 0; i < pane.picker()->count(); ++i)
            items.append(pane.picker()->itemData(i).toString());
        QStringList expected{"en", ""};
        for (const OutputLanguage &language : OutputLanguage::all()) {
            if (language.available() && language.id() != "en")
                expected.append(language.id());
        }
        QCOMPARE(items, expected);
        QVERIFY(!items.contains("wo"));
        QCOMPARE(pane.picker()->itemText(0), QStringLiteral("English"));
        QCOMPARE(pane.picker()->itemText(pane.picker()->findData("es")), QStringLiteral("Spanish"));
        QCOMPARE(pane.picker()->currentData().toString(), QStringLiteral("en"));
    }

    // The operator reads Spanish, edits a name, a translation, adds and removes rows and saves
    // with the keyboard: the engine gets the whole document, its own keys included.
    void readEditAndSave()
    {
        storeGlossary("en", json(R"({"local_names": ["Ana", "Kofi"], "terms": [{"en": "x", "fr": "y"}]})"));
        storeGlossary("es", json(R"({"local_names": ["Ana"], "engine": {"version": 3},
            "terms": [{"en": "ward", "fr": "distrito", "weight": 2}, {"en": "bishop", "fr": ""}],
            "names": [{"en": "Alma", "fr": "Alma"}]})"));
        startEngine();
        Pane pane(rig->model());

        // English: its names only, the hint instead of rows.
        QTRY_COMPARE(pane.names()->toPlainText(), QStringLiteral("Ana\nKofi"));
        QVERIFY(pane.pane->findChild<QLabel *>("englishHint")->isVisible());
        QVERIFY(!pane.add()->isVisible());
        QCOMPARE(pane.names()->height(), 200);
        QVERIFY(!pane.save()->isEnabled());
        QCOMPARE(pane.status(), QString());

        pane.choose("es");
        QTRY_COMPARE(pane.names()->toPlainText(), QStringLiteral("Ana"));
        QCOMPARE(pane.rows(), (QList<QStringList>{{"ward", "distrito"}, {"bishop", ""}, {"Alma", "Alma"}}));
        QVERIFY(!pane.pane->findChild<QLabel *>("englishHint")->isVisible());
        QVERIFY(pane.add()->isVisible());
        QCOMPARE(pane.names()->height(), 90);
        QCOMPARE(pane.field(0, "to")->placeholderText(), QStringLiteral("Spanish"));
        // Reading is no edit.
        QVERIFY(!pane.save()->isEnabled());
        QVERIFY(!pane.pane->dirty());

        pane.type(0, "to", "barrio");
        QVERIFY(pane.save()->isEnabled());
        pane.names()->moveCursor(QTextCursor::End);
        pane.typeNames("\n\n  Zoe\t");
        QTest::mouseClick(pane.add(), Qt::LeftButton);
        pane.type(3, "en", "stake");
        pane.type(3, "to", "estaca");
        QTest::mouseClick(pane.add(), Qt::LeftButton); // left blank
        // Alma's row goes.
        QTest::mouseClick(pane.rowWidget(pane.pane->pairs().at(2).id)->findChild<QToolButton *>("remove"), Qt::LeftButton);
        QCOMPARE(pane.rows(), (QList<QStringList>{{"ward", "barrio"}, {"bishop", ""}, {"stake", "estaca"}, {"", ""}}));

        pane.pressSaveKeys();
        QTRY_COMPARE(pane.status(), QStringLiteral("Saved"));
        QVERIFY(pane.statusIsPlain());
        const QStringList posts = glossaryPosts();
        QCOMPARE(posts.size(), 1);
        QVERIFY(posts.first().startsWith("lang=es "));
        const QJsonObject expected = json(R"({"local_names": ["Ana", "Zoe"], "engine": {"version": 3},
            "terms": [{"en": "ward", "fr": "barrio", "weight": 2}, {"en": "stake", "fr": "estaca"}],
            "names": [], "books": []})");
        QCOMPARE(postedBody(posts.first()), expected);
        QCOMPARE(storedGlossary("es"), expected);
        // Rows with a blank side stay on screen; the editor keeps the text as typed.
        QCOMPARE(pane.rows().size(), 4);
        QCOMPARE(pane.names()->toPlainText(), QStringLiteral("Ana\n\n  Zoe\t"));
        QVERIFY(!pane.save()->isEnabled());

        // With Save disabled the keys post nothing.
        pane.pressSaveKeys();
        QTest::qWait(300);
        QCOMPARE(glossaryPosts().size(), 1);
        saveGrab(pane.window.get(), "glossary-spanish");
    }

    void lockedValuesOfTheWrongKind()
    {
        storeGlossary("fr", json(R"({"local_names": "Ana, Kofi", "terms": {"ward": "paroisse"},
            "names": [{"en": "Alma", "fr": "Alma"}]})"));
        startEngine();
        Pane pane(rig->model());
        pane.choose("fr");
        QTRY_COMPARE(pane.rows(), (QList<QStringList>{{"Alma", "Alma"}}));
        QVERIFY(!pane.names()->isEnabled());
        QVERIFY(!pane.add()->isEnabled());
        QVERIFY(pane.field(0, "to")->isEnabled());
        pane.type(0, "to", "Alma le prophete");
        QTest::mouseClick(pane.save(), Qt::LeftButton);
        QTRY_COMPARE(pane.status(), QStringLiteral("Saved"));
        QCOMPARE(storedGlossary("fr"), json(R"({"local_names": "Ana, Kofi", "terms": {"ward": "paroisse"},
            "names": [{"en": "Alma", "fr": "Alma le prophete"}], "books": []})"));
    }

    void statusLine_data()
    {
        QTest::addColumn<QJsonObject>("routes");
        QTest::addColumn<bool>("saving");
        QTest::addColumn<QString>("status");

        const auto refusal = [](int status, const QJsonValue &body) {
            return QJsonObject{{"POST api/glossary?lang=es", QJsonObject{{"status", status}, {"body", body}}}};
        };
        QTest::newRow("save: the engine's detail")
            << refusal(422, QJsonObject{{"detail", "The glossary is too long."}}) << true << "The glossary is too long.";
        QTest::newRow("save: its message") << refusal(500, QJsonObject{{"message", "Disk full."}}) << true << "Disk full.";
        QTest::newRow("save: no text") << refusal(500, "") << true << "Could not save.";
        QTest::newRow("save: a detail that is not text")
            << refusal(400, QJsonObject{{"detail", 7}}) << true << "Could not save.";
        QTest::newRow("save: an empty detail") << refusal(422, QJsonObject{{"detail", ""}}) << true << "Could not save.";
        QTest::newRow("save: 200 is needed") << refusal(201, QJsonObject{}) << true << "Could not save.";
        QTest::newRow("save: a long text of the engine's")
            << refusal(507,
                       QJsonObject{{"detail",
                                    "The glossary could not be written: the disk of this Mac is full. Free "
                                    "some space and save again."}})
            << true << "The glossary could not be written: the disk of this Mac is full. Free some space and save again.";
        // Held back past the request's time-out (10 s).
        QTest::newRow("save: no answer") << QJsonObject{{"POST api/glossary?lang=es", QJsonObject{{"delay", 14}}}} << true
                                         << "The translation engine is not answering.";
        QTest::newRow("read: refused")
            << QJsonObject{{"GET api/glossary?lang=es", QJsonObject{{"status", 500}, {"body", QJsonObject{{"detail", "x"}}}}}}
            << false << "Could not load the glossary.";
        QTest::newRow("read: not an object")
            << QJsonObject{{"GET api/glossary?lang=es", QJsonObject{{"status", 200}, {"body", "[]"}}}} << false
            << "Could not load the glossary.";
    }
    void statusLine()
    {
        QFETCH(QJsonObject, routes);
        QFETCH(bool, saving);
        QFETCH(QString, status);
        storeGlossary("es", json(R"({"local_names": ["Ana"]})"));
        startEngine();
        Pane pane(rig->model(), Host::SettingsTab);
        QTRY_VERIFY(glossaryReads("en") > 0);
        QRect saveAt;
        if (saving) {
            pane.choose("es");
            QTRY_COMPARE(pane.names()->toPlainText(), QStringLiteral("Ana"));
            StandinEngine::setBehaviour({{"routes", routes}});
            pane.typeNames("\nKofi");
            saveAt = pane.save()->geometry();
            QTest::mouseClick(pane.save(), Qt::LeftButton);
            QVERIFY(!pane.save()->isEnabled());
            QTRY_COMPARE_WITH_TIMEOUT(pane.status(), status, 20000);
            // Nothing is lost: Save is offered again and the stored glossary is the old one.
            QVERIFY(pane.save()->isEnabled());
            QCOMPARE(storedGlossary("es"), json(R"({"local_names": ["Ana"]})"));
        } else {
            StandinEngine::setBehaviour({{"routes", routes}});
            pane.choose("es");
            QTRY_COMPARE(pane.status(), status);
            QCOMPARE(pane.names()->toPlainText(), QString());
            QVERIFY(!pane.names()->isEnabled());
            QVERIFY(!pane.save()->isEnabled());
        }
        QVERIFY(pane.statusIsPlain());

        // Whole, beside the picker and Save rather than under them, at the settings window's size.
        QApplication::sendPostedEvents(nullptr, QEvent::LayoutRequest);
        const QLabel *line = pane.pane->findChild<QLabel *>("status");
        const QString cut = cutText(line);
        QVERIFY2(cut.isEmpty(), qPrintable(cut));
        QVERIFY(!line->geometry().intersects(pane.picker()->geometry()));
        QVERIFY(!line->geometry().intersects(pane.save()->geometry()));
        QVERIFY(pane.pane->rect().contains(pane.save()->geometry()));
        // Save stays where it was pressed.
        if (saving)
            QCOMPARE(pane.save()->geometry(), saveAt);
        saveGrab(pane.window.get(), QStringLiteral("glossary-status-") + QTest::currentDataTag());
    }

    // Shown before the engine answers: it waits, then reads by itself once the engine runs.
    void waitsForTheEngineThenReads()
    {
        storeGlossary("en", json(R"({"local_names": ["Ana"]})"));
        Pane pane(rig->model());
        QTRY_COMPARE(pane.status(), QStringLiteral("Waiting for the engine…"));
        QVERIFY(!pane.names()->isEnabled());
        startEngine();
        QTRY_COMPARE(pane.names()->toPlainText(), QStringLiteral("Ana"));
        QCOMPARE(pane.status(), QString());
        QVERIFY(pane.names()->isEnabled());
    }

    // A read that fails after a change of language leaves nothing of the language before to
    // save; choosing the language again reads it again.
    void failedReadAfterASwitchSavesNothing()
    {
        storeGlossary("fr", json(R"({"local_names": ["Amélie"], "own": "fr"})"));
        storeGlossary("es", json(R"({"local_names": ["Ana"], "own": "es"})"));
        startEngine();
        Pane pane(rig->model());
        pane.choose("fr");
        QTRY_COMPARE(pane.names()->toPlainText(), QStringLiteral("Amélie"));
        pane.typeNames("\nBasile");
        QVERIFY(pane.save()->isEnabled());

        StandinEngine::setBehaviour(
            {{"routes", QJsonObject{{"GET api/glossary?lang=es", QJsonObject{{"status", 503}, {"body", ""}}}}}});
        pane.choose("es");
        QVERIFY(ConfirmationTesting::answer(Answer::Action));
        // Cleared at once, before any answer.
        QCOMPARE(pane.names()->toPlainText(), QString());
        QVERIFY(!pane.save()->isEnabled());
        QTRY_COMPARE(pane.status(), QStringLiteral("Could not load the glossary."));
        QVERIFY(!pane.names()->isEnabled());
        QVERIFY(!pane.add()->isEnabled());
        QVERIFY(!pane.save()->isEnabled());
        pane.pressSaveKeys();
        QTest::mouseClick(pane.save(), Qt::LeftButton);
        QTest::qWait(300);
        QCOMPARE(glossaryPosts(), QStringList());
        QCOMPARE(storedGlossary("es"), json(R"({"local_names": ["Ana"], "own": "es"})"));

        StandinEngine::setBehaviour({});
        pane.choose("es");
        QTRY_COMPARE(pane.names()->toPlainText(), QStringLiteral("Ana"));
        QCOMPARE(pane.status(), QString());
    }

    // A read of the language before that answers after the new language's read is dropped.
    void lateReadOfTheLanguageBeforeIsDropped()
    {
        storeGlossary("fr", json(R"({"local_names": ["Amélie"], "own": "fr"})"));
        storeGlossary("es", json(R"({"local_names": ["Ana"], "own": "es"})"));
        startEngine();
        StandinEngine::setBehaviour({{"routes",
                                      QJsonObject{{"GET api/glossary?lang=fr", QJsonObject{{"delay", 1.5}}},
                                                  {"GET api/glossary?lang=fr&probe=1", QJsonObject{{"delay", 3}}}}}});
        Pane pane(rig->model());
        QTRY_VERIFY(glossaryReads("en") > 0);
        pane.choose("fr");
        QTRY_COMPARE(glossaryReads("fr"), 1);
        pane.choose("es");
        QTRY_COMPARE(pane.names()->toPlainText(), QStringLiteral("Ana"));

        // The probe, asked after the pane's French read and held back longer, answers after it.
        fetch(rig->engine(), "api/glossary?lang=fr&probe=1");
        QTest::qWait(200);
        QCOMPARE(pane.names()->toPlainText(), QStringLiteral("Ana"));
        QCOMPARE(pane.pane->language(), QStringLiteral("es"));
        QCOMPARE(pane.status(), QString());

        pane.typeNames("\nBeto");
        QTest::mouseClick(pane.save(), Qt::LeftButton);
        QTRY_COMPARE(pane.status(), QStringLiteral("Saved"));
        QCOMPARE(glossaryPosts().size(), 1);
        QCOMPARE(postedBody(glossaryPosts().first()),
                 json(R"({"local_names": ["Ana", "Beto"], "own": "es", "terms": [], "names": [], "books": []})"));
        QCOMPARE(storedGlossary("fr"), json(R"({"local_names": ["Amélie"], "own": "fr"})"));
    }

    // A save that finishes after a change of language changes nothing of the new language's.
    void slowSaveFinishingAfterASwitch()
    {
        storeGlossary("fr", json(R"({"local_names": ["Amélie"], "own": "fr"})"));
        storeGlossary("es", json(R"({"local_names": ["Ana"], "own": "es"})"));
        startEngine();
        Pane pane(rig->model());
        pane.choose("fr");
        QTRY_COMPARE(pane.names()->toPlainText(), QStringLiteral("Amélie"));
        StandinEngine::setBehaviour({{"routes", QJsonObject{{"POST api/glossary?lang=fr", QJsonObject{{"delay", 1.5}}}}}});
        pane.typeNames("\nBasile");
        QTest::mouseClick(pane.save(), Qt::LeftButton);
        QTRY_COMPARE(glossaryPosts().size(), 1);

        pane.choose("es");
        QTRY_COMPARE(pane.names()->toPlainText(), QStringLiteral("Ana"));
        pane.typeNames("\nBeto");
        // Save waits for the French save to end.
        QTRY_VERIFY_WITH_TIMEOUT(pane.save()->isEnabled(), 20000);
        QCOMPARE(storedGlossary("fr"),
                 json(R"({"local_names": ["Amélie", "Basile"], "own": "fr", "terms": [], "names": [], "books": []})"));
        QCOMPARE(pane.status(), QString());

        QTest::mouseClick(pane.save(), Qt::LeftButton);
        QTRY_COMPARE(pane.status(), QStringLiteral("Saved"));
        QCOMPARE(glossaryPosts().size(), 2);
        QVERIFY(glossaryPosts().last().startsWith("lang=es "));
        QCOMPARE(storedGlossary("es"),
                 json(R"({"local_names": ["Ana", "Beto"], "own": "es", "terms": [], "names": [], "books": []})"));
    }

    // Names the operator did not touch go back exactly as read: no-break spaces, tabs and
    // combining marks inside a name included. A line separator inside a name shows as a line
    // break: it goes back as the two names the editor shows.
    void untouchedNamesAreSavedAsRead()
    {
        const QJsonArray names{u"Jean\u00a0Dupont"_s, u"Ana\u2028Kofi"_s,      u"Mary\tAnn"_s,
                               u"Zoe\u0301"_s,        u"Nguye\u0302\u0303n"_s, u"Zoe"_s};
        storeGlossary("fr", QJsonObject{{"local_names", names}});
        startEngine();
        Pane pane(rig->model());
        pane.choose("fr");
        QTRY_VERIFY(pane.add()->isEnabled());
        QCOMPARE(pane.names()->document()->blockCount(), names.size());
        QCOMPARE(pane.names()->document()->findBlockByNumber(1).layout()->lineCount(), 2);

        QTest::mouseClick(pane.add(), Qt::LeftButton);
        pane.type(0, "en", "ward");
        pane.type(0, "to", "paroisse");
        QTest::mouseClick(pane.save(), Qt::LeftButton);
        QTRY_COMPARE(pane.status(), QStringLiteral("Saved"));
        const QJsonArray shown{u"Jean\u00a0Dupont"_s,   u"Ana"_s, u"Kofi"_s, u"Mary\tAnn"_s, u"Zoe\u0301"_s,
                               u"Nguye\u0302\u0303n"_s, u"Zoe"_s};
        QCOMPARE(storedGlossary("fr").value("local_names").toArray(), shown);
        QCOMPARE(storedGlossary("fr").value("terms").toArray(), (QJsonArray{QJsonObject{{"en", "ward"}, {"fr", "paroisse"}}}));
    }

    // Line breaks pasted into a fixed translation show as spaces and are saved as the spaces shown.
    void pastedLineBreaksAreSavedAsShown()
    {
        storeGlossary("fr", json(R"({"terms": [{"en": "ward", "fr": "paroisse"}]})"));
        startEngine();
        Pane pane(rig->model());
        pane.choose("fr");
        QTRY_COMPARE(pane.rows(), (QList<QStringList>{{"ward", "paroisse"}}));
        for (const char *name : {"en", "to"}) {
            QLineEdit *edit = pane.field(0, name);
            edit->setFocus();
            edit->selectAll();
            QApplication::clipboard()->setText(u"one\ntwo\u2028three\r\nfour"_s);
            QTest::keyClick(edit, Qt::Key_V, Qt::ControlModifier);
            QCOMPARE(edit->text(), QStringLiteral("one two three  four"));
        }
        QTest::mouseClick(pane.save(), Qt::LeftButton);
        QTRY_COMPARE(pane.status(), QStringLiteral("Saved"));
        QCOMPARE(storedGlossary("fr").value("terms").toArray(),
                 (QJsonArray{QJsonObject{{"en", "one two three  four"}, {"fr", "one two three  four"}}}));
    }

    // The pane is shown again (its tab left and chosen again) while a save is on its way: the read
    // that answers first brings the document being replaced, and must not take the screen, or the
    // next save posts the old words again.
    void aReadDuringASlowSaveIsDropped()
    {
        storeGlossary("fr", json(R"({"local_names": ["Amélie"], "terms": [{"en": "ward", "fr": "paroisse"}]})"));
        startEngine();
        Pane pane(rig->model());
        pane.choose("fr");
        QTRY_COMPARE(pane.rows(), (QList<QStringList>{{"ward", "paroisse"}}));
        StandinEngine::setBehaviour({{"routes", QJsonObject{{"POST api/glossary?lang=fr", QJsonObject{{"delay", 2}}}}}});

        pane.type(0, "to", "quartier");
        pane.pressSaveKeys();
        QTRY_COMPARE(glossaryPosts().size(), 1);
        const int reads = glossaryReads("fr");
        pane.pane->hide();
        pane.pane->show();
        QTRY_COMPARE(glossaryReads("fr"), reads + 1);

        QTRY_COMPARE(pane.status(), QStringLiteral("Saved"));
        QCOMPARE(pane.rows(), (QList<QStringList>{{"ward", "quartier"}}));
        QCOMPARE(pane.names()->toPlainText(), QStringLiteral("Amélie"));
        QVERIFY(!pane.save()->isEnabled());

        StandinEngine::setBehaviour({});
        pane.typeNames("\nBasile");
        QTest::mouseClick(pane.save(), Qt::LeftButton);
        // The document reaches the engine's disk after the request is recorded and Save greys.
        QTRY_COMPARE(storedGlossary("fr"), json(R"({"local_names": ["Amélie", "Basile"],
            "terms": [{"en": "ward", "fr": "quartier"}], "names": [], "books": []})"));
        QTRY_VERIFY(!pane.save()->isEnabled());
        QCOMPARE(glossaryPosts().size(), 2);
    }

    // One save at a time; edits made while it runs stay unsaved and Save is offered again for them.
    void editsDuringASave()
    {
        storeGlossary("es", json(R"({"local_names": ["Ana"]})"));
        startEngine();
        Pane pane(rig->model());
        pane.choose("es");
        QTRY_COMPARE(pane.names()->toPlainText(), QStringLiteral("Ana"));
        StandinEngine::setBehaviour({{"routes", QJsonObject{{"POST api/glossary?lang=es", QJsonObject{{"delay", 1}}}}}});
        pane.typeNames("\nBeto");
        QTest::mouseClick(pane.save(), Qt::LeftButton);
        QVERIFY(!pane.save()->isEnabled());
        pane.pressSaveKeys();
        pane.typeNames("\nCarla");
        QVERIFY(!pane.save()->isEnabled());
        QTRY_COMPARE(pane.status(), QStringLiteral("Saved"));
        QCOMPARE(glossaryPosts().size(), 1);
        QCOMPARE(storedGlossary("es").value("local_names").toArray(), (QJsonArray{"Ana", "Beto"}));
        QVERIFY(pane.save()->isEnabled());

        StandinEngine::setBehaviour({});
        QTest::mouseClick(pane.save(), Qt::LeftButton);
        QTRY_COMPARE(storedGlossary("es").value("local_names").toArray(), (QJsonArray{"Ana", "Beto", "Carla"}));
        QTRY_VERIFY(!pane.save()->isEnabled());
        QCOMPARE(glossaryPosts().size(), 2);
    }

    // A save of French is held by the engine while the operator moves between languages. Whatever
    // the order, the French screen shows what was saved (while it runs and once it lands), a
    // failure is told on the French screen with the edits kept, and the next save is built on the
    // saved document: nothing the operator saved is lost.
    void aSaveLandsOnItsLanguage_data()
    {
        QTest::addColumn<QStringList>("switches");
        QTest::addColumn<bool>("refused");
        QTest::newRow("stay") << QStringList() << false;
        QTest::newRow("away") << QStringList{"es"} << false;
        QTest::newRow("away and back") << QStringList{"es", "fr"} << false;
        QTest::newRow("back twice") << QStringList{"es", "fr", "es", "fr"} << false;
        QTest::newRow("stay, refused") << QStringList() << true;
        QTest::newRow("away, refused") << QStringList{"es"} << true;
        QTest::newRow("away and back, refused") << QStringList{"es", "fr"} << true;
    }
    void aSaveLandsOnItsLanguage()
    {
        QFETCH(QStringList, switches);
        QFETCH(bool, refused);
        const QString before = QStringLiteral("Okafor\nSlow Name");
        const QString saved = before + QStringLiteral("\nSlow Two");
        storeGlossary("fr", json(R"({"local_names": ["Okafor", "Slow Name"], "own": "fr"})"));
        storeGlossary("es", json(R"({"local_names": ["Ana"]})"));
        startEngine();
        Pane pane(rig->model());
        pane.choose("fr");
        QTRY_COMPARE(pane.names()->toPlainText(), before);

        // Held until released; then answered as usual, or refused.
        QJsonObject held{{"hang", true}};
        if (refused) {
            held.insert("status", 507);
            held.insert("body", QJsonObject{{"detail", "Disk full."}});
        }
        StandinEngine::setBehaviour({{"routes", QJsonObject{{"POST api/glossary?lang=fr", held}}}});
        pane.typeNames("\nSlow Two");
        pane.pressSaveKeys();
        QTRY_COMPARE(glossaryPosts().size(), 1);
        for (const QString &code : switches) {
            pane.choose(code);
            QVERIFY2(!ConfirmationTesting::open(), "nothing unsaved, nothing to ask");
            if (code == "fr") {
                // At once, and without asking the engine, which still holds the document before.
                QCOMPARE(pane.names()->toPlainText(), saved);
                QVERIFY(!pane.save()->isEnabled());
            } else {
                QTRY_COMPARE(pane.names()->toPlainText(), QStringLiteral("Ana"));
            }
        }
        QCOMPARE(storedGlossary("fr").value("local_names").toArray(), (QJsonArray{"Okafor", "Slow Name"}));

        StandinEngine::setBehaviour({});
        QTRY_VERIFY(!rig->model().glossaries()->lastSave("fr") || !rig->model().glossaries()->lastSave("fr")->running);
        const bool landedInSight = pane.pane->language() == "fr";
        if (!landedInSight) {
            QCOMPARE(pane.status(), QString());
            pane.choose("fr");
        }
        QTRY_COMPARE(pane.names()->toPlainText(), saved);
        if (refused) {
            QTRY_COMPARE(pane.status(), QStringLiteral("Disk full."));
            QVERIFY(pane.save()->isEnabled());
            QCOMPARE(storedGlossary("fr").value("local_names").toArray(), (QJsonArray{"Okafor", "Slow Name"}));
            QTest::mouseClick(pane.save(), Qt::LeftButton);
            QTRY_COMPARE(storedGlossary("fr").value("local_names").toArray(), (QJsonArray{"Okafor", "Slow Name", "Slow Two"}));
        } else {
            QCOMPARE(storedGlossary("fr").value("local_names").toArray(), (QJsonArray{"Okafor", "Slow Name", "Slow Two"}));
        }
        // Told where it happened: a save that landed out of sight leaves the fresh read's empty line.
        if (refused || landedInSight)
            QTRY_COMPARE(pane.status(), QStringLiteral("Saved"));
        else
            QCOMPARE(pane.status(), QString());
        QTRY_VERIFY(!pane.save()->isEnabled());

        // The next save is built on what was saved.
        pane.typeNames("\nThird");
        pane.pressSaveKeys();
        QTRY_COMPARE(storedGlossary("fr"), json(R"({"local_names": ["Okafor", "Slow Name", "Slow Two", "Third"],
            "own": "fr", "terms": [], "names": [], "books": []})"));
        QTRY_VERIFY(!pane.save()->isEnabled());
    }

    // The operator comes back to the tab with the picker still focused, and the wheel turns a
    // notch over it. Unsaved edits are dropped only when the operator says so; without edits the
    // notch just shows the next language.
    void aLanguageSwitchAsksBeforeDroppingEdits_data()
    {
        QTest::addColumn<bool>("edit");
        QTest::addColumn<Answer>("answer");
        QTest::addColumn<bool>("switched");
        QTest::newRow("edits, discarded") << true << Answer::Action << true;
        QTest::newRow("edits, cancelled") << true << Answer::Cancel << false;
        QTest::newRow("edits, Escape") << true << Answer::Escape << false;
        QTest::newRow("edits, Return") << true << Answer::Return << false;
        QTest::newRow("no edits") << false << Answer::Cancel << true;
    }
    void aLanguageSwitchAsksBeforeDroppingEdits()
    {
        QFETCH(bool, edit);
        QFETCH(Answer, answer);
        QFETCH(bool, switched);
        storeGlossary("fr", json(R"({"local_names": ["Amélie"]})"));
        startEngine();
        Pane pane(rig->model());
        pane.choose("fr");
        QTRY_COMPARE(pane.names()->toPlainText(), QStringLiteral("Amélie"));
        // The language one notch down the picker.
        const QString next = pane.picker()->itemData(pane.picker()->currentIndex() + 1).toString();
        storeGlossary(next, json(R"({"local_names": ["Next"]})"));
        if (edit)
            pane.typeNames("\nBasile");
        pane.picker()->setFocus(Qt::OtherFocusReason);
        QVERIFY(pane.picker()->hasFocus());

        // The operator leaves the tab and comes back, the glossary changed meanwhile: the pane
        // reads it again, over a working copy without edits only.
        storeGlossary("fr", json(R"({"local_names": ["Amélie", "Outside"]})"));
        const int reads = glossaryReads("fr");
        pane.pane->hide();
        pane.pane->show();
        QTRY_COMPARE(glossaryReads("fr"), reads + 1);
        if (edit) {
            QTest::qWait(300);
            QCOMPARE(pane.names()->toPlainText(), QStringLiteral("Amélie\nBasile"));
        } else {
            QTRY_COMPARE(pane.names()->toPlainText(), QStringLiteral("Amélie\nOutside"));
        }
        const QString shown = pane.names()->toPlainText();

        pane.picker()->setFocus(Qt::OtherFocusReason);
        wheelNotch(pane.picker());
        if (edit) {
            QVERIFY(ConfirmationTesting::open());
            // Nothing moved while the question is open.
            QCOMPARE(pane.pane->language(), QStringLiteral("fr"));
            QCOMPARE(pane.picker()->currentData().toString(), QStringLiteral("fr"));
            QCOMPARE(pane.names()->toPlainText(), shown);
            QVERIFY(ConfirmationTesting::answer(answer));
            QTRY_VERIFY(!ConfirmationTesting::open());
        } else {
            QVERIFY(!ConfirmationTesting::open());
        }

        if (switched) {
            QCOMPARE(pane.pane->language(), next);
            QCOMPARE(pane.picker()->currentData().toString(), next);
            QTRY_COMPARE(pane.names()->toPlainText(), QStringLiteral("Next"));
            // Back to French: the engine's document, the discarded edits gone.
            pane.choose("fr");
            QTRY_COMPARE(pane.names()->toPlainText(), QStringLiteral("Amélie\nOutside"));
            QVERIFY(!pane.save()->isEnabled());
        } else {
            QCOMPARE(pane.pane->language(), QStringLiteral("fr"));
            QCOMPARE(pane.picker()->currentData().toString(), QStringLiteral("fr"));
            QCOMPARE(pane.names()->toPlainText(), shown);
            QCOMPARE(glossaryReads(next), 0);
            QTest::mouseClick(pane.save(), Qt::LeftButton);
            // What the operator kept is what is saved.
            QTRY_COMPARE(storedGlossary("fr").value("local_names").toArray(), (QJsonArray{"Amélie", "Basile"}));
        }
        QCOMPARE(glossaryPosts().size(), switched ? 0 : 1);
    }

    // A save refused while another language is shown keeps its edits: turning back shows them,
    // with the refusal, until the operator saves them or says to drop them.
    void aRefusedSaveWaitsForTheOperator()
    {
        storeGlossary("fr", json(R"({"local_names": ["Amélie"]})"));
        storeGlossary("es", json(R"({"local_names": ["Ana"]})"));
        startEngine();
        Pane pane(rig->model());
        pane.choose("fr");
        QTRY_COMPARE(pane.names()->toPlainText(), QStringLiteral("Amélie"));
        StandinEngine::setBehaviour(
            {{"routes",
              QJsonObject{{"POST api/glossary?lang=fr",
                           QJsonObject{{"hang", true}, {"status", 507}, {"body", QJsonObject{{"detail", "Disk full."}}}}}}}});
        pane.typeNames("\nBasile");
        pane.pressSaveKeys();
        QTRY_COMPARE(glossaryPosts().size(), 1);
        pane.choose("es");
        QTRY_COMPARE(pane.names()->toPlainText(), QStringLiteral("Ana"));
        StandinEngine::setBehaviour({});
        QTRY_VERIFY(!rig->model().glossaries()->lastSave("fr")->running);
        // Told on the French screen, not on the Spanish one.
        QCOMPARE(pane.status(), QString());

        pane.choose("fr");
        QCOMPARE(pane.names()->toPlainText(), QStringLiteral("Amélie\nBasile"));
        QCOMPARE(pane.status(), QStringLiteral("Disk full."));
        QVERIFY(pane.save()->isEnabled());
        // Leaving asks; dropping them shows the engine's document from then on.
        pane.choose("es");
        QVERIFY(ConfirmationTesting::answer(Answer::Action));
        QTRY_COMPARE(pane.names()->toPlainText(), QStringLiteral("Ana"));
        pane.choose("fr");
        QTRY_COMPARE(pane.names()->toPlainText(), QStringLiteral("Amélie"));
        QCOMPARE(pane.status(), QString());
        QVERIFY(!pane.save()->isEnabled());
        QCOMPARE(glossaryPosts().size(), 1);
    }
};

VORLUNE_WIDGET_TEST_MAIN(TestGlossarySettings)
#include "tst_glossarysettings.moc"
