# What "cmake --install" puts where, and the Debian package made from it by
# CPack (scripts/package.sh). The installed program finds its shipped files in
# ../share/zuzuduzar beside itself.
include(GNUInstallDirs)

set(ZZ_SHARE_INSTALL_DIR "${CMAKE_INSTALL_DATADIR}/zuzuduzar")
set(ZZ_DOC_INSTALL_DIR "${CMAKE_INSTALL_DATADIR}/doc/zuzuduzar")

# The program and the two outside programs it works with, side by side: the
# main window starts the SMS sender from its own folder.
install(TARGETS zuzuduzar zuzuduzar-sms-sender zuzuduzar-callerid-recorder RUNTIME DESTINATION "${CMAKE_INSTALL_BINDIR}")

install(DIRECTORY db/migrations db/demo DESTINATION "${ZZ_SHARE_INSTALL_DIR}/db"
        FILE_PERMISSIONS OWNER_READ OWNER_WRITE GROUP_READ WORLD_READ)
install(DIRECTORY templates DESTINATION "${ZZ_SHARE_INSTALL_DIR}"
        FILE_PERMISSIONS OWNER_READ OWNER_WRITE GROUP_READ WORLD_READ)
install(DIRECTORY share/config share/wallpaper DESTINATION "${ZZ_SHARE_INSTALL_DIR}/share"
        FILE_PERMISSIONS OWNER_READ OWNER_WRITE GROUP_READ WORLD_READ)
# The shared-server set-up script, for the administrator of a network of workstations.
install(PROGRAMS scripts/lan-server.sh DESTINATION "${ZZ_SHARE_INSTALL_DIR}")
install(FILES packaging/zuzuduzar.desktop DESTINATION "${CMAKE_INSTALL_DATADIR}/applications")
install(FILES packaging/zuzuduzar.svg DESTINATION "${CMAKE_INSTALL_DATADIR}/icons/hicolor/scalable/apps")
install(FILES packaging/copyright README.md DESTINATION "${ZZ_DOC_INSTALL_DIR}")

# Manual pages and the changelog are installed compressed, without a time stamp
# in the gzip header, so that two builds of one version give the same files.
find_program(ZZ_GZIP gzip REQUIRED)
set(zz_compressed "${CMAKE_BINARY_DIR}/packaging")
file(MAKE_DIRECTORY "${zz_compressed}")
set(zz_pages zuzuduzar.1 zuzuduzar-sms-sender.1 zuzuduzar-callerid-recorder.1)
set(zz_page_outputs)
foreach(page IN LISTS zz_pages)
  add_custom_command(OUTPUT "${zz_compressed}/${page}.gz"
                     COMMAND "${ZZ_GZIP}" -9n -c "${CMAKE_SOURCE_DIR}/packaging/${page}" > "${zz_compressed}/${page}.gz"
                     DEPENDS "${CMAKE_SOURCE_DIR}/packaging/${page}" VERBATIM)
  list(APPEND zz_page_outputs "${zz_compressed}/${page}.gz")
endforeach()
add_custom_command(OUTPUT "${zz_compressed}/changelog.gz"
                   COMMAND "${ZZ_GZIP}" -9n -c "${CMAKE_SOURCE_DIR}/packaging/changelog" > "${zz_compressed}/changelog.gz"
                   DEPENDS "${CMAKE_SOURCE_DIR}/packaging/changelog" VERBATIM)
add_custom_target(zz_packaging_files ALL DEPENDS ${zz_page_outputs} "${zz_compressed}/changelog.gz")
install(FILES ${zz_page_outputs} DESTINATION "${CMAKE_INSTALL_MANDIR}/man1")
install(FILES "${zz_compressed}/changelog.gz" DESTINATION "${ZZ_DOC_INSTALL_DIR}")

set(CPACK_GENERATOR DEB)
set(CPACK_PACKAGE_NAME zuzuduzar)
set(CPACK_PACKAGE_VERSION "${PROJECT_VERSION}")
set(CPACK_PACKAGE_VENDOR "Zuzuduzar developers")
set(CPACK_PACKAGE_CONTACT "Zuzuduzar developers <maintainers@zuzuduzar.example>")
set(CPACK_PACKAGE_DESCRIPTION_SUMMARY "member register, insurance claims, clinic, taxi agency and SMS queue")
set(CPACK_PACKAGE_DESCRIPTION
    "A desktop database program with a Persian, right-to-left interface and\n"
    "Solar Hijri dates. It keeps an organisation's register of members (heads\n"
    "of household and their dependants), records and pays their supplementary\n"
    "medical-insurance claims, and runs a clinic counter, a telephone taxi\n"
    "agency, a caller-ID log and a text-message queue. The data lives in\n"
    "PostgreSQL: the program's own local server by default, or a shared\n"
    "server on the network.")
string(REPLACE ";" "" CPACK_PACKAGE_DESCRIPTION "${CPACK_PACKAGE_DESCRIPTION}")
set(CPACK_STRIP_FILES ON)
set(CPACK_PACKAGING_INSTALL_PREFIX /usr)
set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT)
set(CPACK_DEBIAN_PACKAGE_SECTION database)
set(CPACK_DEBIAN_PACKAGE_PRIORITY optional)
set(CPACK_DEBIAN_PACKAGE_HOMEPAGE "https://zuzuduzar.example/")
# The libraries the programs link come from dpkg-shlibdeps; what they load at
# run time or start as programs is named here.
set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS ON)
set(CPACK_DEBIAN_PACKAGE_DEPENDS
    "libqt6sql6-psql, postgresql-15, postgresql-client-15, fonts-noto-core, adduser, xdg-utils")
set(CPACK_DEBIAN_PACKAGE_RECOMMENDS "qt6-translations-l10n, fonts-noto-ui-core")
set(CPACK_DEBIAN_PACKAGE_CONTROL_EXTRA "${CMAKE_SOURCE_DIR}/packaging/postinst")
set(CPACK_DEBIAN_PACKAGE_CONTROL_STRICT_PERMISSION ON)
include(CPack)
