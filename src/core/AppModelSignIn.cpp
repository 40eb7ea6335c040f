// Connecting this computer to its congregation with a redeemed sign-in code.
#include "core/AppModel.h"

#include "core/HubAccount.h"
#include "core/Slug.h"

#include <QSysInfo>

namespace {
// The name this computer has in the congregation's list of computers.
QString deviceName()
{
    const QString host = QSysInfo::machineHostName();
    return host.isEmpty() ? QStringLiteral("Mac") : host;
}
}

QCoro::Task<Outcome<Hub::BillingMode>> AppModel::signIn(QString code, HubAccount::CodeWay way)
{
    // A code whose token the Keychain refused is spent: the account keeps its answer for a retry of
    // the same code.
    const Outcome<Hub::Joined> redeemed = co_await m_hub->redeem(code, way, deviceName());
    if (!redeemed.isDone())
        co_return Outcome<Hub::BillingMode>::from(redeemed);
    // The step that asked may have gone: the code is spent, and the answer is stored all the same.
    // The step stays busy until the Keychain has answered, which may wait for the operator to
    // unlock it.
    const Outcome<> joined = co_await join(redeemed.value());
    if (!joined.isDone())
        co_return Outcome<Hub::BillingMode>::from(joined);
    co_return Outcome<Hub::BillingMode>::done(redeemed.value().billing);
}

QCoro::Task<Outcome<>> AppModel::join(Hub::Joined joined)
{
    // The account takes the token only while it is there, and with it this model.
    const Outcome<> stored = co_await m_hub->join(joined.token);
    if (!stored.isDone())
        co_return stored;
    // Whatever said this computer was disconnected is no longer true.
    if (m_message == disconnectedText())
        setMessage(std::nullopt);

    Profile profile = m_profile;
    profile.slug = Slug::isValid(joined.slug) ? joined.slug : QString();
    if (!joined.name.isEmpty())
        profile.name = joined.name;
    if (!joined.church.isEmpty())
        profile.church = joined.church;
    if (!joined.unitType.isEmpty())
        profile.unitType = joined.unitType;
    profile.stake = joined.stake;
    if (!joined.address.isEmpty())
        profile.address = joined.address;
    profile.approved = true;
    profile.claim.clear();
    saveProfile(profile);
    pushChurch();
    co_return Outcome<>::done();
}
