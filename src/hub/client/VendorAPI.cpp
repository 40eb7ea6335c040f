/*
 * Gives the configured vendor endpoint, unless tests have set another for the whole process.
 */
#include "hub/client/VendorAPI.h"

#include "base/Deployment.h"

namespace {
QUrl testAddress;
}

QUrl VendorAPI::address()
{
    return testAddress.isEmpty() ? QUrl(QString::fromLatin1(Deployment::vendorAPI)) : testAddress;
}

void VendorAPI::setAddressForTests(const QUrl &address)
{
    testAddress = address;
}
