"""Which replies of the update service make an offer; everything else is ignored silently."""
import json

import pytest

from harness.update_check import prompt_message
from harness.update_site import ABSENT, encoded, offer, raw_reply

OFFER = encoded(offer())
CHANGELOG = offer()["data"]["changelog"]


@pytest.mark.parametrize("body, status, content_type", [
    pytest.param(OFFER, 500, "application/json", id="500"),
    pytest.param(OFFER, 404, "text/html; charset=utf-8", id="404 as HTML"),
    pytest.param(OFFER, 200, None, id="no content type"),
    pytest.param(b" \t\r\n" + OFFER + b"\r\n\t ", 200, "application/json",
                 id="blank lines and indents around"),
    pytest.param(json.dumps(offer(), indent="\t").encode(), 200, "application/json",
                 id="indented, ASCII escapes"),
])
def test_offer_prompts_whatever_the_status(start_update_check, body, status, content_type):
    run = start_update_check(raw_reply(body, status, content_type))
    [label] = run.prompt().accessible.labels
    assert label.text == prompt_message("2.1.0", CHANGELOG)
    run.close_quietly()


@pytest.mark.parametrize("body", [
    pytest.param(b"", id="empty"),
    pytest.param(b"<!doctype html><html><body><h1>502 Bad Gateway</h1></body></html>",
                 id="HTML page"),
    pytest.param(OFFER[:-1], id="cut short"),
    pytest.param(OFFER + b"x", id="trailing garbage"),
    pytest.param(OFFER + b"\n" + OFFER, id="two documents"),
    pytest.param(OFFER + b" []", id="document and array"),
    pytest.param(b"\xef\xbb\xbf" + OFFER, id="byte order mark"),
    pytest.param(OFFER + b"\0", id="NUL after"),
    pytest.param(b"\x0c" + OFFER, id="form feed before"),
    pytest.param(OFFER + "\u00a0".encode(), id="no-break space after"),
    pytest.param(b"/* latest */" + OFFER, id="comment"),
    # One JSON document, but without an offer in it.
    *[pytest.param(encoded(document), id=name) for name, document in [
        ("has_update the string true", offer(has_update="true")),
        ("has_update 1", offer(has_update=1)),
        ("has_update false", offer(has_update=False)),
        ("has_update absent", offer(has_update=ABSENT)),
        ("offer at top level", {**offer()["data"], "data": {}}),
        ("url empty", offer(url="")),
        ("url null", offer(url=None)),
        ("url absent", offer(url=ABSENT)),
        ("url a list", offer(url=["/download/setup.exe"])),
        ("data a list", {"data": [offer()["data"]]}),
        ("data a JSON string", {"data": json.dumps(offer()["data"])}),
    ]],
])
def test_reply_that_is_not_one_json_document_or_no_offer_is_ignored(start_update_check, body):
    run = start_update_check(raw_reply(body))
    run.assert_no_prompt()
    run.close_quietly()


REPLY_LIMIT = 1 << 20  # the client's cap on the update reply


def padded_offer(size):
    """A valid offer followed by JSON whitespace, `size` bytes in all."""
    return OFFER + b" " * (size - len(OFFER))


@pytest.mark.parametrize("chunked", [False, True], ids=["declared length", "chunked"])
def test_reply_at_the_limit_still_prompts(start_update_check, chunked):
    run = start_update_check(raw_reply(padded_offer(REPLY_LIMIT), chunked=chunked))
    [label] = run.prompt().accessible.labels
    assert label.text == prompt_message("2.1.0", CHANGELOG)
    run.close_quietly()


# A declared length is refused before the body; a chunked body is cut off
# once it passes the limit.
@pytest.mark.parametrize("chunked", [False, True], ids=["declared length", "chunked"])
def test_reply_over_the_limit_is_ignored(start_update_check, chunked):
    run = start_update_check(raw_reply(padded_offer(REPLY_LIMIT + 1), chunked=chunked))
    run.assert_no_prompt()
    run.close_quietly()
