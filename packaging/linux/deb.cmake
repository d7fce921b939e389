# The Debian package, made by CPack from the installation above: dist/taxiprog_VERSION_amd64.deb.
# Its libraries' packages come from dpkg-shlibdeps; the rest of what it needs is named here.
set(CPACK_GENERATOR DEB)
set(CPACK_PACKAGE_NAME taxiprog)
set(CPACK_PACKAGE_VERSION "${PROJECT_VERSION}")
set(CPACK_PACKAGING_INSTALL_PREFIX "${CMAKE_INSTALL_PREFIX}")
set(CPACK_STRIP_FILES ON)
set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT)
set(TAXIPROG_DEB_MAINTAINER "${TAXIPROG_PUBLISHER} <taxiprog@example.org>"
  CACHE STRING "The Maintainer field of the Debian package: a name and an e-mail address")
set(CPACK_DEBIAN_PACKAGE_MAINTAINER "${TAXIPROG_DEB_MAINTAINER}")
set(CPACK_DEBIAN_PACKAGE_SECTION utils)
set(CPACK_DEBIAN_PACKAGE_PRIORITY optional)
set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS ON)
# Qt's platform plugins are loaded at run time, so no library names them; Qt's own Russian
# texts (the dialogs' buttons) are welcome but not needed.
set(CPACK_DEBIAN_PACKAGE_DEPENDS "qt6-qpa-plugins")
set(CPACK_DEBIAN_PACKAGE_RECOMMENDS "qt6-translations-l10n")
set(CPACK_DEBIAN_PACKAGE_DESCRIPTION "программирование таксометров «Ловента-7Н» через COM-порт
taxiprog считывает из таксометра блок настроек: строки клише чека, девять
тарифов, время включения тарифов и число импульсов на километр. Блок
правится в списке из 17 строк, хранится в файлах настроек (*.dRk) и
записывается обратно в таксометр. Программа также устанавливает пароли
таксометра, его дату и время и проверяет связь.
.
Программа запускается из меню рабочего стола и работает в папке
~/Документы/taxiprog (или ~/taxiprog). taxiprog-cli выполняет те же
действия из терминала и из сценариев и после записи проверяет таксометр
чтением; taxiprog-sim - имитатор таксометра для пробы без него.
.
Таксометр подключается к последовательному порту или USB-адаптеру; для
доступа к нему оператор входит в группу dialout.")

# Made in the package's tree before it is packed: the man pages and the changelog compressed,
# the copyright file beside them, as Debian's policy has them.
set(CPACK_TAXIPROG_DOC_FILES "${CMAKE_CURRENT_SOURCE_DIR}/copyright")
set(CPACK_TAXIPROG_CHANGELOG "${CMAKE_CURRENT_SOURCE_DIR}/changelog")
set(CPACK_TAXIPROG_DOCDIR "${CMAKE_INSTALL_DOCDIR}")
set(CPACK_TAXIPROG_MANDIR "${CMAKE_INSTALL_MANDIR}")
set(CPACK_PRE_BUILD_SCRIPTS "${CMAKE_CURRENT_SOURCE_DIR}/deb_tree.cmake")

include(CPack)
