# `cpack -G DEB` in the build folder makes a Debian package of the install.
set(CPACK_PACKAGE_NAME qev-pixmerge)
set(CPACK_PACKAGE_VENDOR "Tolvane")
set(CPACK_PACKAGE_CONTACT "QEV Pixmerge Developers <support@example.com>")
set(CPACK_PACKAGE_DESCRIPTION_SUMMARY "Blend two pictures into one, adjust it and convert picture files")
# The extended description, wrapped for 80 columns; an empty line parts paragraphs.
set(CPACK_PACKAGE_DESCRIPTION "QEV Pixmerge shows a main picture, an overlay picture and the blend of the
two. The blend amount and effects such as blur, contrast, lightness,
saturation, colorize, tint, emboss, sponge, wave, rotation and flips are set
with sliders and check boxes, and the result can be saved, copied or set as
the desktop wallpaper.

Its image converter turns JPEG, BMP, PCX, PNG, TGA, TIFF and EPS files into
any of these formats, many at a time. The pixmerge command does the same from
the command line.")
set(CPACK_PACKAGE_HOMEPAGE_URL "https://www.example.com/")
set(CPACK_PACKAGING_INSTALL_PREFIX /usr)
set(CPACK_STRIP_FILES ON)
set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT)
set(CPACK_DEBIAN_PACKAGE_SECTION graphics)
set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS ON)
# EPS files are read through Ghostscript; the window draws its captions in Comic Neue.
set(CPACK_DEBIAN_PACKAGE_DEPENDS "ghostscript, fonts-comic-neue")
# Without the Wayland platform plugin Qt runs through XWayland in a Wayland session.
set(CPACK_DEBIAN_PACKAGE_RECOMMENDS "qt6-wayland")
include(CPack)
