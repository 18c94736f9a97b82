// SPDX-License-Identifier: MIT
// The text of an HTML part, as the words a reader sees.
#ifndef INDEX_HTML_TEXT_H
#define INDEX_HTML_TEXT_H

#include <string>
#include <string_view>

// `html` without its tags, comments, scripts and styles, a space where a
// tag stood, and the common character references (&amp; &lt; &gt; &quot;
// &nbsp; &#N; &#xN;) as their characters. Linear in the length.
std::string TextOfHtml(std::string_view html);

#endif  // INDEX_HTML_TEXT_H
