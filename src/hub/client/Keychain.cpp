#include "hub/client/Keychain.h"

#include "base/Deployment.h"

#include <libsecret/secret.h>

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

std::optional<QString> Keychain::get(Item item)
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

bool Keychain::set(Item item, const QString &text)
{
    if (writesFail)
        return false;
    // Storing replaces an item with the same attributes in one step, so a
    // failed store leaves the old secret in place.
    GHashTable *query = attributes(item);
    const QByteArray data = text.toUtf8();
    const QByteArray label = QStringLiteral("Vorlune (%1)").arg(account(item)).toUtf8();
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

void Keychain::remove(Item item)
{
    GHashTable *query = attributes(item);
    GError *error = nullptr;
    secret_password_clearv_sync(schema(), query, nullptr, &error);
    g_hash_table_unref(query);
    if (error)
        g_error_free(error);
}

void Keychain::failWritesForTests(bool fail)
{
    writesFail = fail;
}
