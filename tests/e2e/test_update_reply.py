"""Which replies of the update service make an offer; everything else is ignored silently."""
import json

import pytest

from harness.update_cases import OFFER, OFFERED, REPLY_SIZES, WHATEVER_THE_STATUS
from harness.update_site import ABSENT, encoded, offer, raw_reply


@pytest.mark.parametrize("reply", WHATEVER_THE_STATUS)
def test_offer_prompts_whatever_the_status(start_update_check, reply):
    run = start_update_check(reply)
    [label] = run.prompt().accessible.labels
    assert label.text == OFFERED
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
        # A link that is not a web address: no prompt, so nothing to open.
        ("url of another scheme", offer(url="httpfoo:evil")),
        ("url a bare name", offer(url="setup.exe")),
        ("url with a line feed", offer(url="https://dl.tarvik.com/setup.exe\n--new-window")),
        ("url with a space", offer(url="https://dl.tarvik.com/setup.exe x")),
        ("url with a right-to-left override", offer(url="https://dl.tarvik.com/\u202eexe.pdf")),
    ]],
])
def test_reply_that_is_not_one_json_document_or_no_offer_is_ignored(start_update_check, body):
    run = start_update_check(raw_reply(body))
    run.assert_no_prompt()
    run.close_quietly()


@pytest.mark.parametrize("reply, prompts", REPLY_SIZES)
def test_reply_is_read_within_the_limit(start_update_check, reply, prompts):
    run = start_update_check(reply)
    if prompts:
        [label] = run.prompt().accessible.labels
        assert label.text == OFFERED
    else:
        run.assert_no_prompt()
    run.close_quietly()
