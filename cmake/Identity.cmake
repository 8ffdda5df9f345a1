# Who Morvik is, written once. The build puts these into the program
# (context/build_identity.hpp), the desktop entry, the AppStream data and the
# manual page. The packaging formats keep copies of their own that cannot be
# generated (the Debian changelog, packaging/morvik.spec); the identity test fails when
# one of them disagrees.
set(MORVIK_VERSION 1.0.1)
set(MORVIK_IDENTIFIER com.morvik.app)
set(MORVIK_HOMEPAGE https://morvik.app/)
