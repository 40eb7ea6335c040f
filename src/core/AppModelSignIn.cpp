// Connecting this computer to its congregation with a redeemed sign-in code.
#include "core/AppModel.h"

#include "core/HubAccount.h"
#include "core/Slug.h"

bool AppModel::join(const Hub::Joined &joined)
{
    if (!m_hub->join(joined.token))
        return false;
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
    return true;
}
