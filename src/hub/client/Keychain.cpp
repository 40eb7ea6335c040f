#include "hub/client/Keychain.h"

#include "base/Deployment.h"

#include <QPromise>
#include <QThreadPool>

#include <libsecret/secret.h>

#include <memory>
#include <type_traits>

namespace {
bool writesFail = false;

const SecretSchema *schema()
{
    static const SecretSchema itemSchema = {
        Deployment::applicationId,
        SECRET_SCHEMA_NONE,
        {
            {"item", SECRET_SCHEMA_ATTRIBUTE_STRING},
            {nullptr, SecretSchemaAttributeType(0)},
        },
        0,
        nullptr,
        nullptr,
        nullptr,
        nullptr,
        nullptr,
        nullptr,
        nullptr,
    };
    return &itemSchema;
}

GHashTable *attributes(Keychain::Item item)
{
    GHashTable *table = g_hash_table_new_full(g_str_hash, g_str_equal, nullptr, g_free);
    g_hash_table_insert(table, const_cast<char *>("item"), g_strdup(Keychain::account(item).toUtf8().constData()));
    return table;
}

// The one thread every operation runs on, in turn. It stays for the whole run (libsecret keeps
// its connection to the service on the thread that opened it) and nothing ever waits for it to
// end: an operation held by an unlock prompt nobody answers must not hold up the application's
// exit, and cancelling one in the middle of a prompt is what the keyring daemon does not survive.
QThreadPool &worker()
{
    static QThreadPool *const pool = [] {
        auto *threads = new QThreadPool;
        threads->setMaxThreadCount(1);
        threads->setExpiryTimeout(-1);
        return threads;
    }();
    return *pool;
}

// Queues `work` behind every operation asked for before; its result comes in the future.
template <typename T, typename Work>
QFuture<T> queued(Work work)
{
    auto promise = std::make_shared<QPromise<T>>();
    QFuture<T> future = promise->future();
    promise->start();
    worker().start([promise, work = std::move(work)]() mutable {
        if constexpr (std::is_void_v<T>)
            work();
        else
            promise->addResult(work());
        promise->finish();
    });
    return future;
}

std::optional<QString> lookup(Keychain::Item item)
{
    GHashTable *query = attributes(item);
    GError *error = nullptr;
    SecretValue *value = secret_password_lookupv_binary_sync(schema(), query, nullptr, &error);
    g_hash_table_unref(query);
    if (error)
        g_error_free(error);
    if (!value)
        return std::nullopt;
    gsize length = 0;
    const gchar *data = secret_value_get(value, &length);
    std::optional<QString> text;
    if (g_utf8_validate(data, gssize(length), nullptr))
        text = QString::fromUtf8(data, qsizetype(length));
    secret_value_unref(value);
    return text;
}

bool store(Keychain::Item item, const QByteArray &data)
{
    // Storing replaces an item with the same attributes in one step, so a failed store leaves the
    // old secret in place.
    GHashTable *query = attributes(item);
    const QByteArray label = QStringLiteral("Vorlune (%1)").arg(Keychain::account(item)).toUtf8();
    SecretValue *value = secret_value_new(data.constData(), data.size(), "text/plain");
    GError *error = nullptr;
    const gboolean stored = secret_password_storev_binary_sync(schema(), query, SECRET_COLLECTION_DEFAULT, label.constData(),
                                                               value, nullptr, &error);
    secret_value_unref(value);
    g_hash_table_unref(query);
    if (error)
        g_error_free(error);
    return stored;
}

void clear(Keychain::Item item)
{
    GHashTable *query = attributes(item);
    GError *error = nullptr;
    secret_password_clearv_sync(schema(), query, nullptr, &error);
    g_hash_table_unref(query);
    if (error)
        g_error_free(error);
}
}

QString Keychain::account(Item item)
{
    switch (item) {
    case Item::apiKey:
        return QStringLiteral("anthropic-api-key");
    case Item::deviceToken:
        return QStringLiteral("device-token");
    case Item::connectCode:
        return QStringLiteral("connect-code");
    case Item::ownKeyCode:
        return QStringLiteral("own-key-code");
    }
    return {};
}

QFuture<std::optional<QString>> Keychain::get(Item item)
{
    return queued<std::optional<QString>>([item] { return lookup(item); });
}

QFuture<bool> Keychain::set(Item item, const QString &text)
{
    // A refused write still takes its turn, so that answers keep the order of the calls.
    const bool refused = writesFail;
    return queued<bool>([item, data = text.toUtf8(), refused] { return !refused && store(item, data); });
}

QFuture<void> Keychain::remove(Item item)
{
    return queued<void>([item] { clear(item); });
}

void Keychain::failWritesForTests(bool fail)
{
    writesFail = fail;
}
