#pragma once

// Values of the deployment and of the AI vendor, spelled once.
namespace Deployment {
// The service's website; its host is also the hub's built-in address.
inline constexpr char websiteDomain[] = "vorlune.church";
// The website's own pages (help, legal, source) live here, whatever hub address is set.
inline constexpr char websiteAddress[] = "https://vorlune.church";
inline constexpr char hubAddress[] = "https://vorlune.church";
inline constexpr char supportEmail[] = "support@vorlune.church";

// The application id; also the Secret Service schema of the stored secrets.
inline constexpr char applicationId[] = "church.vorlune.Vorlune";

// The AI vendor (Anthropic).
inline constexpr char vendorAPI[] = "https://api.anthropic.com";
inline constexpr char vendorAPIVersion[] = "2023-06-01";
inline constexpr char vendorConsole[] = "https://console.anthropic.com";
inline constexpr char apiKeyPrefix[] = "sk-ant-";
inline constexpr char oauthTokenPrefix[] = "sk-ant-oat";
}
