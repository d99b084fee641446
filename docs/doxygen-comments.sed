# SPDX-License-Identifier: Apache-2.0
# The public headers comment their declarations with plain // lines. Doxygen reads only its own
# markers, so it is given the headers with each comment line that starts a line turned into
# a /// line; text indented within a comment (the worked examples) is indented two more, the
# four spaces that make a code block. Comments after code stay plain and are not read; so do
# the licence lines that open every file.
/SPDX-License-Identifier/b
s@^\([[:space:]]*\)//\([^/]\)@\1///\2@
s@^\([[:space:]]*\)///\(   \)@\1///  \2@
s@^\([[:space:]]*\)//$@\1///@
