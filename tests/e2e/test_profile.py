"""The web-view profile lives in the user's data folder and outlives a run."""
from harness.service_site import cookie_value


def test_cookie_from_first_run_is_sent_on_second_run(standins, start_client, x11, profile):
    assert not profile.client_folder.exists()
    first = start_client()
    first_page = standins.service_requests("GET", "/", since=first.client.started_at)[0]
    assert cookie_value(first_page) is None
    assert profile.client_folder.is_dir()
    [issued] = standins.service.issued_cookies
    first.client.end(close=lambda: x11.request_close(first.window))

    second = start_client()
    second_page = standins.service_requests("GET", "/", since=second.client.started_at)[0]
    assert cookie_value(second_page) == issued
    assert standins.service.issued_cookies == [issued]
