#pragma once

/// Whether the desktop lets the application post notifications, as the menu model sees it.
/// `notDetermined`: the user was never asked (asking may show a prompt).
enum class NotificationAuthorization { authorized, denied, notDetermined };
