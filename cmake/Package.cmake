# The Debian package (scripts/package): the installed layout under /usr, with
# its library dependencies found by dpkg-shlibdeps.
set(CPACK_GENERATOR DEB)
set(CPACK_PACKAGE_NAME brivana)
set(CPACK_PACKAGE_VENDOR Brivana)
set(CPACK_PACKAGE_CONTACT "Brivana <support@brivana.com>")
set(CPACK_PACKAGE_DESCRIPTION_SUMMARY "stock-quote banner docked above the taskbar")
set(CPACK_PACKAGE_DESCRIPTION
  "After you sign in to the Brivana web service, a borderless bar as wide as\n"
  "the screen docks on the bottom edge, directly above the taskbar, and shows\n"
  "one symbol of your watch list: last trade, trade time, bid, ask, volume and\n"
  "an arrow against the previous close, refreshed about every ten seconds.\n"
  "It blinks and plays a sound while a price is beyond your alert thresholds,\n"
  "keeps other windows out of its band and lives in the notification area.")
string(REPLACE ";" "" CPACK_PACKAGE_DESCRIPTION "${CPACK_PACKAGE_DESCRIPTION}")
set(CPACK_PACKAGING_INSTALL_PREFIX /usr)
set(CPACK_STRIP_FILES ON)
set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT)
set(CPACK_DEBIAN_PACKAGE_SECTION x11)
set(CPACK_DEBIAN_PACKAGE_HOMEPAGE https://www.brivana.com)
set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS ON)
# Loaded at run time, so dpkg-shlibdeps cannot see them: Qt's X11 platform
# plugin, the secret-service client library of the keyring, the XML
# library (loaded while the configuration is read), and the time-zone data
# the trade times of quote sources are shown in.
set(CPACK_DEBIAN_PACKAGE_DEPENDS "qt6-qpa-plugins, libsecret-1-0, libxml2, tzdata")
# The keyring that remembers the password, the sound output of the alerts and
# the animated-picture formats of the advertisement, Qt's own texts (the
# buttons of a message box) in the desktop's language.
set(CPACK_DEBIAN_PACKAGE_RECOMMENDS "gnome-keyring | libkf5wallet-bin, libcanberra-pulse, qt6-image-formats-plugins, qt6-translations-l10n")
# Directories the package makes are world-readable like every other under /usr.
set(CPACK_INSTALL_DEFAULT_DIRECTORY_PERMISSIONS
  OWNER_READ OWNER_WRITE OWNER_EXECUTE GROUP_READ GROUP_EXECUTE WORLD_READ WORLD_EXECUTE)
include(CPack)
